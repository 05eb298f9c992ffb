#pragma once

// The program's web site, named by the About box and by the error report.
inline constexpr char HomePageUrl[] = "https://quiravel.org/";
// The page under it where users report failures.
inline constexpr char SupportPage[] = "support/";
