/*
 * Supplies the progression choices: the default set first, then two series in which each entry
 * repeats the one before it and adds characters.
 */
#include "exercises/progression.h"

#include "engine/settingtable.h"

namespace exercises {

QStringList progressionEntries()
{
    // The second series starts at "eish5'". A character added to an early entry must also go into
    // the later ones of its series, or they stop being cumulative.
    return {
        QString::fromUtf8(settings::kDefaultProgression),
        "egmz0",
        "egmz0ahtr1",
        "egmz0ahtr1nujf2",
        "egmz0ahtr1nujf2idpc3",
        "egmz0ahtr1nujf2idpc3wbyq4",
        "egmz0ahtr1nujf2idpc3wbyq4xovl5",
        "egmz0ahtr1nujf2idpc3wbyq4xovl5sk786",
        "egmz0ahtr1nujf2idpc3wbyq4xovl5sk786.+?/9",
        "egmz0ahtr1nujf2idpc3wbyq4xovl5sk786.+?/9,'<*",
        "eish5'",
        "eish5'ptmo08/",
        "eish5'ptmo08/awjqn1+",
        "eish5'ptmo08/awjqn1+dbkx6.",
        "eish5'ptmo08/awjqn1+dbkx6.9,gz7?c",
        "eish5'ptmo08/awjqn1+dbkx6.9,gz7?cy4lrf2",
        // "?" twice, as in the series: it is simply drawn twice as often.
        "eish5'ptmo08/awjqn1+dbkx6.9,gz7?cy4lrf2v3?<*",
    };
}

} // namespace exercises
