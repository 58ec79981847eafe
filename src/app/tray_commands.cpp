#include "app/tray_commands.h"

#include "app/hotkey_commands.h"

#include <QApplication>
#include <QDialog>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include "core/ui_queue.h"
#include "storage/persist.h"

namespace varnok {

bool tray_facility_available() {
    return QSystemTrayIcon::isSystemTrayAvailable() &&
           !QImageReader::supportedImageFormats().isEmpty();
}

namespace {

void restore_window(App& a) {
    QWidget* w = a.window.app;
    w->showNormal();
    w->raise();
    w->activateWindow();
}

void hide_to_tray(App& a) {
    a.window.app->hide();
    if (!a.tray_shown) {
        a.tray_shown = true;
        create_tray_icon(a);
    }
}

} // namespace

void create_tray_icon(App& a) {
    QImageReader reader(QString::fromStdString(a.ICON_FILE));
    QImage image = reader.read();
    if (image.isNull()) {
        // A missing or unreadable icon ends the attempt quietly: no icon, window hidden.
        a.tray_shown = false;
        return;
    }
    App* app = &a;
    auto* menu = new QMenu(a.window.app);
    QObject::connect(menu->addAction("Show"), &QAction::triggered, menu,
                     [app] { post_to_ui([app] { show_app(*app); }); });
    QObject::connect(menu->addAction("Exit"), &QAction::triggered, menu,
                     [app] { post_to_ui([app] { quit_app(*app); }); });
    auto* icon = new QSystemTrayIcon(QIcon(QPixmap::fromImage(image)), a.window.app);
    icon->setObjectName("varnok");
    icon->setToolTip("Varnok");
    icon->setContextMenu(menu);
    icon->show();
    a.tray_icon = icon;
}

void stop_tray_icon(App& a) {
    if (!a.tray_shown)
        return;
    a.tray_shown = false;
    if (a.tray_icon) {
        a.tray_icon->hide();
        QMenu* menu = a.tray_icon->contextMenu();
        a.tray_icon->deleteLater();
        if (menu)
            menu->deleteLater();
        a.tray_icon = nullptr;
    }
}

void toggle_stealth(App& a) {
    bool& stealth = a.modes.stealth_mode;
    stealth = !stealth;
    if (stealth && a.TRAY_AVAILABLE) {
        hide_to_tray(a);
    } else if (stealth) {
        // Not over a box already open: each would wait inside the loop of the last one.
        if (!QApplication::activeModalWidget())
            QMessageBox::information(
                a.window.app, "Stealth",
                "No system tray is installed on this desktop. Window minimized.");
        a.window.app->showMinimized();
    } else {
        restore_window(a);
        stop_tray_icon(a);
    }
}

void minimize_to_tray(App& a) {
    if (a.TRAY_AVAILABLE)
        hide_to_tray(a);
    else
        a.window.app->showMinimized();
}

void show_app(App& a) {
    restore_window(a);
    stop_tray_icon(a);
}

void quit_app(App& a) {
    stop_tray_icon(a);
    unbind_hotkeys(a);
    save_app_settings(a); // a failure is reported; the exit goes on
    // A box still open (this command came in while it waited) lives on the stack of the
    // loop it waits in, not on the heap: it must not be deleted with the window.
    for (QDialog* box : a.window.app->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        box->hide();
        box->setParent(nullptr);
    }
    delete a.window.app;
    a.window.app = nullptr;
    a.end_process(0);
}

} // namespace varnok
