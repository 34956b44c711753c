#pragma once

// A slow disk for the word database: every read of a file that SQLite opens
// from now on (through its default file system) first waits `microseconds`.
// 0 makes reads quick again; files opened meanwhile stay on the slow disk.
void setSlowDiskDelay(int microseconds);
