#pragma once

#include <QString>

// 30 letter groups and 6 digit groups, six to a line, an empty line, then a
// plain-language text of 23 words: about four minutes at 12 words per minute.
QString mockExam();

