#include "exercises/trialtexts.h"

#include "exercises/randomsource.h"

#include <iterator>

namespace exercises {

namespace {

constexpr const char* kTrialTexts[] = {
    "le radioamateur ecoute la bande tous les soirs. il note les indicatifs entendus et repond aux "
    "appels, puis il range son carnet.",
    "ce matin le vent souffle fort sur la colline. les antennes tiennent bon et la station passe "
    "ses messages sans erreur.",
    "nous partirons samedi vers la mer avec le poste portable. si le temps le permet, nous ferons "
    "quelques contacts depuis la plage.",
    "la lecture au son demande du calme et de la regularite. un peu chaque jour vaut mieux que "
    "beaucoup une fois par mois.",
};

} // namespace

QString trialText(RandomSource& random)
{
    return QString::fromLatin1(kTrialTexts[random.choose(int(std::size(kTrialTexts)))]);
}

} // namespace exercises
