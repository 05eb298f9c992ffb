#pragma once

#include <string>

// Switches the language of the program's texts (UseLanguage) and of the toolkit's own texts (the
// print and file dialogs, the standard buttons) from Qt's translations "qtbase_<code>". Only the
// program's windows are told of the change, by the caller (TMainForm::RetranslateAll); the
// toolkit's own notice of a new translation is held back. Main thread only.
void UseInterfaceLanguage(const std::string& code);

// Whether the toolkit's texts are translated for the language in use (false for English and for a
// language without Qt translations).
bool HasToolkitTranslation();
