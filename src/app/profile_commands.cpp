#include "app/profile_commands.h"

#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>

#include "core/report.h"
#include "storage/persist.h"

namespace varnok {

void refresh_profile_list(QListWidget* list, const std::string& base_dir) {
    list->clear();
    for (const std::string& name : profile_list(base_dir))
        list->addItem(QString::fromStdString(name));
}

void save_profile(QWidget* parent, const Form& form, QListWidget* list,
                  const std::string& base_dir) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent, "Save Profile",
                                           "Profile name:", QLineEdit::Normal, QString(), &ok);
    std::string name = answer.toStdString();
    if (!ok || name.empty())
        return;
    if (!profile_name_allowed(name)) {
        report_error("profile name \"" + name +
                     "\" refused: it must not contain \"/\" or be \".\" or \"..\"");
        return;
    }
    if (!write_profile(form, base_dir, name))
        return;
    refresh_profile_list(list, base_dir);
    QMessageBox::information(parent, "Profile",
                             QString::fromStdString("Profile '" + name + "' saved."));
}

void load_profile(QWidget* parent, Form& form, QListWidget* list, const std::string& base_dir) {
    QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    std::string name = selected.first()->text().toStdString();
    if (name == "Default")
        return;
    if (!read_profile(form, base_dir, name))
        return;
    QMessageBox::information(parent, "Profile",
                             QString::fromStdString("Profile '" + name + "' loaded."));
}

} // namespace varnok
