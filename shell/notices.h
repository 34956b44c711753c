#pragma once

// Fixed texts of the About box, in UTF-8 (use QString::fromUtf8).
namespace notices {

inline constexpr char Description[] =
    "Progiciel d'apprentissage à la lecture au son de la télégraphie";

inline constexpr char Distribution[] =
    "La distribution de ce programme sur tout support physique (CD, DVD, clé USB...) est "
    "réservée à l'association à laquelle il est dédié. Tout téléchargement doit se faire "
    "uniquement par la page web du programme.";

inline constexpr char Disclaimer[] =
    "Ce programme est gratuit et ne peut en aucun cas être vendu. L'auteur décline toute "
    "responsabilité quant à son utilisation et à ses conséquences.";

// Addresses relative to the program folder (AppFolder). No real web page is
// known yet: both lead to the matching section of the local help page, so the
// links never send anyone to a wrong site. Replace them by the real addresses
// when there are some; an absolute http(s) address opens in the desktop's
// browser.
inline constexpr char ProgramPage[] = "doc/tvmenu.htm#programme";
inline constexpr char AssociationPage[] = "doc/tvmenu.htm#association";

} // namespace notices
