#pragma once
// Captions shared by the pages and by every listing of an image's settings: the titles of the
// four tab pages (one per record) and the captions of the two states of an ON/OFF pair.
#include <array>
#include <string_view>

namespace qb {

// The tab titles of the pages of records 0 to 3, in page order.
inline constexpr std::array<std::string_view, 4> kPageTitles{
    "Page 1", "Begrüssungsanzeige", "CAN Dongle", "Warneinstellungen"};

// The captions of an ON/OFF radio pair.
inline constexpr std::string_view kOnCaption = "ON";
inline constexpr std::string_view kOffCaption = "OFF";

}  // namespace qb
