#include "app/macro_commands.h"

#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>

#include <atomic>
#include <exception>
#include <thread>

#include "core/files.h"
#include "core/report.h"
#include "ui/wait.h"

namespace varnok {
namespace {

const char* kMacroFilter = "Varnok Macro (*.varnokmacro)";

QStringList macro_lines(const MacroList& actions) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(actions.size()));
    for (std::size_t i = 0; i < actions.size(); ++i)
        lines.append(QString::fromStdString(macro_line(i, actions[i])));
    return lines;
}

void show_lines(QListWidget* list, const QStringList& lines) {
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(lines);
    list->setUpdatesEnabled(true);
}

} // namespace

void update_macro_list(QListWidget* list, const MacroStore& macros) {
    QStringList lines;
    {
        std::lock_guard lock(macros.mutex);
        lines = macro_lines(*macros.current);
    }
    show_lines(list, lines);
}

void export_macro(QWidget* parent, const MacroStore& macros) {
    {
        std::lock_guard lock(macros.mutex);
        if (macros.current->empty()) {
            QMessageBox::critical(parent, "Error", "No macro recorded.");
            return;
        }
    }
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(kMacroFilter);
    dialog.setDefaultSuffix("varnokmacro"); // a name given without it gets ".varnokmacro"
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // files are replaced without asking
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    std::string path = dialog.selectedFiles().first().toStdString();
    std::string text = write_macro(macros.copy()); // the list as it stands now
    std::string error;
    if (!write_file_atomically(path, text, error)) {
        report_error("macro not exported: " + error);
        return;
    }
    QMessageBox::information(parent, "Export", "Macro exported.");
}

void import_macro(QWidget* parent, MacroStore& macros, QListWidget* list,
                  int show_progress_after_ms) {
    QString chosen = QFileDialog::getOpenFileName(parent, QString(), QString(), kMacroFilter);
    if (chosen.isEmpty())
        return;
    std::string path = chosen.toStdString();
    std::optional<MacroList> macro;
    QStringList lines; // the list box's lines, made beside the parse
    std::string error;
    std::atomic<bool> done{false};
    Progress progress;
    std::thread reader([&] {
        // Any failure here, running out of memory included, is a failed import: the macro
        // in use stays.
        try {
            if (auto text = read_file(path, error, kMostMacroFileBytes)) {
                progress.total = text->size();
                macro = read_macro(*text, error, [&](std::size_t n) { progress.done = n; });
            }
            if (macro)
                lines = macro_lines(*macro);
        } catch (const std::exception& e) {
            macro.reset();
            lines.clear();
            error = std::string("cannot read it: ") + e.what();
        }
        done.store(true);
    });
    // The window keeps painting while a large file is read, and shows how far it is.
    wait_showing_progress_until(done, progress, parent, "Reading macro",
                                "Reading " + chosen.section('/', -1).toStdString() + "...",
                                show_progress_after_ms);
    reader.join();
    if (!macro) {
        report_error("macro not imported from " + path + ": " + error);
        return;
    }
    macros.replace(std::make_shared<MacroList>(std::move(*macro)));
    show_lines(list, lines);
    QMessageBox::information(parent, "Import", "Macro imported.");
}

void refuse_recording(QWidget* parent) {
    report_error("cannot record: no Wayland protocol lets a program see the desktop's "
                 "presses");
    QMessageBox::critical(parent, "Error", "Recording needs an X11 session.");
}

} // namespace varnok
