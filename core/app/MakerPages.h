#pragma once
// The maker's addresses: its web site with the pages that the help menu and
// the about box open, and its mail address.
#include <QString>

// "https://" + the maker's web address.
QString MakerWebSite();
// The maker's mail address.
QString MakerMailAddress();
// Pages below the web site.
inline constexpr const char* MakerDocumentationPath = "/Dokumentation/kelmar_cm/01_Start.html";
inline constexpr const char* MakerNewsletterPath = "/Newsletter/kelmar_cm";
// Opens the page below the maker's web site (the home page for an empty
// path) in the default browser.
void OpenMakerPage(const QString& path);
