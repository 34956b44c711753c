#pragma once

class CodeTable;

// The code table of the built program folder's word database.
const CodeTable& shippedCodeTable();
