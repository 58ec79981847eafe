#include "app/profile_commands.h"

#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>

#include "core/report.h"
#include "storage/persist.h"

namespace varnok {

void refresh_profile_list(QListWidget* list, const std::vector<std::string>& dirs) {
    list->clear();
    for (const std::string& name : profile_list(dirs))
        list->addItem(QString::fromStdString(name));
}

void save_profile(QWidget* parent, const Form& form, QListWidget* list,
                  const std::vector<std::string>& dirs) {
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
    if (!write_profile(form, dirs.front(), name))
        return;
    refresh_profile_list(list, dirs);
    QMessageBox::information(parent, "Profile",
                             QString::fromStdString("Profile '" + name + "' saved."));
}

void load_profile(QWidget* parent, Form& form, QListWidget* list,
                  const std::vector<std::string>& dirs) {
    QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    std::string name = selected.first()->text().toStdString();
    if (name == "Default")
        return;
    std::string error;
    if (!load_named_profile(form, dirs, name, error))
        return;
    say_profile_loaded(parent, name);
}

bool load_named_profile(Form& form, const std::vector<std::string>& dirs, const std::string& name,
                        std::string& error) {
    if (name == "Default")
        return true;
    if (read_profile(form, dirs, name, error))
        return true;
    report_error(error);
    return false;
}

void say_profile_loaded(QWidget* parent, const std::string& name) {
    QMessageBox::information(parent, "Profile",
                             QString::fromStdString("Profile '" + name + "' loaded."));
}

} // namespace varnok
