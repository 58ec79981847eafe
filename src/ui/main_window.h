// The main window's frame: the window, the tab container with its three pages, the
// Live CPS frame with its canvas, the button row and the status bar.
#pragma once

#include <QFont>
#include <QWidget>

#include <functional>
#include <string>

class QTabWidget;
class QGroupBox;
class QFrame;
class QPushButton;
class QLabel;

namespace varnok {

class Canvas;

// The one top-level window; its close request goes to `on_close` instead of closing.
class MainWindow : public QWidget {
  public:
    std::function<void()> on_close;

  protected:
    void closeEvent(QCloseEvent* ev) override;
};

struct Window {
    MainWindow* app = nullptr;
    QTabWidget* notebook = nullptr;
    QWidget* tab1 = nullptr;
    QWidget* tab2 = nullptr;
    QWidget* tab3 = nullptr;
    QGroupBox* cps_frame = nullptr;
    Canvas* cps_canvas = nullptr;
    QFrame* bottom_frame = nullptr;
    QPushButton* btn_start = nullptr;
    QPushButton* btn_pause = nullptr;
    QPushButton* btn_hotkeys = nullptr;
    QPushButton* btn_stealth = nullptr;
    QPushButton* btn_tutorial = nullptr;
    QPushButton* btn_dark = nullptr;
    QFrame* status_bar = nullptr;
    QLabel* lbl_status = nullptr;
    QLabel* lbl_clicks = nullptr;
    QLabel* lbl_timer = nullptr;
};

// "Segoe UI", then "Liberation Sans", then the default sans.
QFont ui_font(int points, bool bold);

// Sets a plain widget's background (and, when given, text) colour.
void set_colors(QWidget* w, const QString& background, const QString& foreground = {});

// Steps of start-up that build the window, in their order. `build_tab1` and the other
// two fill the pages as soon as each exists.
Window create_main_window(const std::string& icon_file);
void add_pages(Window& w, const std::function<void(QWidget*)>& build_tab1,
               const std::function<void(QWidget*)>& build_tab2,
               const std::function<void(QWidget*)>& build_tab3);
void add_cps_frame(Window& w);
void add_button_row(Window& w);
void add_status_bar(Window& w);

} // namespace varnok
