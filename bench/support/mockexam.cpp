/*
 * Joins fixed groups and a fixed sentence, so each call returns the same text.
 */
#include "support/mockexam.h"

QString mockExam()
{
    const char* const groups[] = {
        "QTRXV", "LMBEK", "ZUAWO", "PYCJN", "HFDGS", "IXQKT", "WENRB", "MOZAL", "VJUCY",
        "GDPHF", "SKITX", "RQBWE", "NALOM", "CYVZU", "JHGPD", "FEXTS", "KIRQW", "BMONA",
        "LUZCV", "YJGHP", "DFSEK", "TIXWR", "QNBAO", "MLZUV", "CYJPG", "HDFSE", "KTIRX",
        "WQNBA", "OMLZU", "VCYJP", "83017", "29564", "70148", "36925", "51803", "94672"};
    QString text;
    for (int i = 0; i < 36; ++i) {
        text += QString::fromLatin1(groups[i]) + ' ';
        // True at i = 5, 11 and so on to 35: the last group ends its line too, and the next append
        // makes the empty line.
        if (i % 6 == 5)
            text += "\r\n";
    }
    text += "\r\n";
    text += "il fait beau ce matin et le vent du nord souffle sur la mer nous irons voir le port "
            "puis la ville ce soir";
    return text;
}
