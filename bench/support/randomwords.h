#pragma once

#include <QString>

class Database;

// Fills a word table with `count` random lower-case words of 3 to 11
// letters, accents among them, in one transaction; stops the program with the
// engine's text on failure. The same seed gives the same words.
void fillRandomWords(Database& db, const QString& table, int count, unsigned seed);
