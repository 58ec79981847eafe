// The "Macros" page's commands: the list box, export and import (UI thread).
#pragma once

#include "macro/macro.h"

class QWidget;
class QListWidget;

namespace varnok {

// Rebuilds every line of the list box from the current macro.
void update_macro_list(QListWidget* list, const MacroStore& macros);
// "Export": asks for a file and writes the current macro to it.
void export_macro(QWidget* parent, const MacroStore& macros);
// "Import": asks for a file and makes its macro the current one. The file is read and
// parsed on a background thread while the window keeps painting; after
// `show_progress_after_ms` a window shows how much has been read.
void import_macro(QWidget* parent, MacroStore& macros, QListWidget* list,
                  int show_progress_after_ms = 300);
// "Record" where no listener can see the desktop's presses: one line and an "Error" box;
// the current macro is kept.
void refuse_recording(QWidget* parent);

} // namespace varnok
