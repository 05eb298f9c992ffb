#pragma once

// The user's choices that the settings file, the command line and the combo boxes keep as numbers.
// The numbers are those of "config.ini"; they are converted only where a number is read or shown.

// Which columns a search looks at, numbered as the search-field selector lists them.
enum class TSearchField { Title = 0, Artist = 1, Album = 2, All = 3 };

// How the search text matches a value.
enum class TSearchCompareMode { Contains = 0, BeginsWith = 1, Equals = 2 };

// What an "All" search looks at in the stored paths besides the five text columns.
enum class TFileNameSearch { None = 0, FileName = 1, WholePath = 2 };

// Which files an archive command takes: the current row, the marked rows, the rows of the list's
// query, or every tablature of the catalogue. The settings keep the last of the three commands
// (Selected, Displayed, All) that the toolbar button runs.
enum class TZipMode { Current = 0, Selected = 1, Displayed = 2, All = 3 };

// The choice numbered value when it lies in first..last, else fallback.
template <class TChoice>
constexpr TChoice ChoiceOf(int value, TChoice first, TChoice last, TChoice fallback) {
    return value >= static_cast<int>(first) && value <= static_cast<int>(last) ? static_cast<TChoice>(value)
                                                                               : fallback;
}

template <class TChoice> constexpr int ChoiceNumber(TChoice choice) {
    return static_cast<int>(choice);
}
