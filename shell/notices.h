#pragma once

// Fixed texts of the About box, in UTF-8 (use QString::fromUtf8).
namespace notices {

inline constexpr char Description[] =
    "Progiciel d'apprentissage à la lecture au son de la télégraphie";

// Worded so as not to restrict what the GNU GPL allows (copies, changes, sale).
inline constexpr char Distribution[] =
    "Ce programme est dédié à une association de radioamateurs, qui le diffuse aussi sur "
    "supports physiques (CD, DVD, clé USB...). La page web du programme en donne toujours "
    "la dernière version.";

inline constexpr char Disclaimer[] =
    "Ce programme est gratuit. C'est un logiciel libre, sous licence publique générale GNU "
    "(GPL) version 3 ou ultérieure ; il est fourni sans aucune garantie, dans la mesure "
    "permise par la loi.";

// Addresses relative to the program folder (AppFolder). No real web page is
// known yet: both lead to the matching section of the local help page, so the
// links never send anyone to a wrong site. Replace them by the real addresses
// when there are some; an absolute http(s) address opens in the desktop's
// browser.
inline constexpr char ProgramPage[] = "doc/tvmenu.htm#programme";
inline constexpr char AssociationPage[] = "doc/tvmenu.htm#association";

} // namespace notices
