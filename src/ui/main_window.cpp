#include "ui/main_window.h"

#include "core/command_line.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "ui/canvas.h"

namespace varnok {
namespace {

constexpr const char* kWindowBg = "#F8F9FA";
constexpr const char* kStatusBg = "#E0E0E0";

QVBoxLayout* blocks(Window& w) {
    return static_cast<QVBoxLayout*>(w.app->layout());
}

// The toolkit's own palette, marked as fully set so that the window's colours do not
// reach themed blocks through inheritance.
QPalette themed_palette() {
    QPalette p = QApplication::palette();
    p.setResolveMask(~QPalette::ResolveMask(0));
    return p;
}

QWidget* with_outer_space(QWidget* inner, int left_right, int above_below) {
    auto* wrap = new QWidget;
    auto* l = new QVBoxLayout(wrap);
    l->setContentsMargins(left_right, above_below, left_right, above_below);
    l->setSpacing(0);
    l->addWidget(inner);
    return wrap;
}

// Packing: a block against the top goes below the earlier top blocks; a block against
// the bottom goes above the earlier bottom blocks.
void pack_top(Window& w, QWidget* block, int stretch = 0) {
    QVBoxLayout* l = blocks(w);
    int index = w.app->property("varnok_top_blocks").toInt();
    l->insertWidget(index, block, stretch);
    w.app->setProperty("varnok_top_blocks", index + 1);
}

void pack_bottom(Window& w, QWidget* block) {
    int index = w.app->property("varnok_top_blocks").toInt();
    blocks(w)->insertWidget(index, block);
}

// A width counted in average characters of the widget's font.
int char_width(const QFont& f, int chars) {
    return QFontMetrics(f).horizontalAdvance(QLatin1Char('0')) * chars;
}

} // namespace

void MainWindow::closeEvent(QCloseEvent* ev) {
    ev->ignore();
    if (on_close)
        on_close();
}

QFont ui_font(int points, bool bold) {
    QFont f;
    f.setFamilies({"Segoe UI", "Liberation Sans", "sans-serif"});
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

void set_colors(QWidget* w, const QString& background, const QString& foreground) {
    QPalette p = w->palette();
    QColor bg(background);
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::Button, bg);
    if (!foreground.isEmpty()) {
        QColor fg(foreground);
        p.setColor(QPalette::WindowText, fg);
        p.setColor(QPalette::ButtonText, fg);
    }
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

Window create_main_window(const std::string& icon_file) {
    Window w;
    w.app = new MainWindow;
    w.app->setObjectName("app");
    w.app->setWindowTitle(QString("Varnok v") + program_version());
    w.app->setFont(ui_font(9, false));
    w.app->resize(600, 550);
    set_colors(w.app, kWindowBg);
    auto* layout = new QVBoxLayout(w.app);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    w.app->setProperty("varnok_top_blocks", 0);

    QString icon = QString::fromStdString(icon_file);
    if (QFileInfo::exists(icon)) {
        QImageReader reader(icon);
        if (reader.canRead())
            w.app->setWindowIcon(QIcon(icon));
    }
    return w;
}

void add_pages(Window& w, const std::function<void(QWidget*)>& build_tab1,
               const std::function<void(QWidget*)>& build_tab2,
               const std::function<void(QWidget*)>& build_tab3) {
    w.notebook = new QTabWidget;
    w.notebook->setObjectName("notebook");
    // Themed blocks keep the toolkit's own colours, not the window's background: they
    // paint their own, so a recoloured window does not show through them.
    w.notebook->setPalette(themed_palette());
    w.notebook->setAutoFillBackground(true);
    pack_top(w, with_outer_space(w.notebook, 10, 10), 1);

    auto add = [&](QWidget*& tab, const char* name, const char* title,
                   const std::function<void(QWidget*)>& build) {
        tab = new QWidget;
        tab->setObjectName(name);
        w.notebook->addTab(tab, title);
        if (build)
            build(tab);
    };
    add(w.tab1, "tab1", "AutoClicker", build_tab1);
    add(w.tab2, "tab2", "Macros", build_tab2);
    add(w.tab3, "tab3", "Advanced Settings", build_tab3);
}

void add_cps_frame(Window& w) {
    w.cps_frame = new QGroupBox("Live CPS");
    w.cps_frame->setObjectName("cps_frame");
    w.cps_frame->setPalette(themed_palette());
    w.cps_frame->setAutoFillBackground(true);
    auto* inner = new QVBoxLayout(w.cps_frame);
    inner->setContentsMargins(5 + 5, 5 + 5, 5 + 5, 5 + 5); // inner margin, then outer space
    w.cps_canvas = new Canvas;
    w.cps_canvas->setObjectName("cps_canvas");
    w.cps_canvas->setFixedHeight(100);
    inner->addWidget(w.cps_canvas);
    pack_top(w, with_outer_space(w.cps_frame, 10, 5));
}

void add_button_row(Window& w) {
    w.bottom_frame = new QFrame;
    w.bottom_frame->setObjectName("bottom_frame");
    set_colors(w.bottom_frame, kWindowBg);
    // Buttons are placed from the left like the toolkit's packer: a row wider than the
    // window is cut off on the right instead of widening the window or overlapping.
    int x = 5, height = 0;
    struct Spec {
        QPushButton** button;
        const char* name;
        const char* caption;
        int width;
        bool bold;
    };
    const Spec specs[] = {
        {&w.btn_start, "btn_start", "Start (F6)", 12, true},
        {&w.btn_pause, "btn_pause", "Pause (F8)", 12, true},
        {&w.btn_hotkeys, "btn_hotkeys", "Hotkey Settings", 14, false},
        {&w.btn_stealth, "btn_stealth", "Stealth (F8)", 12, false},
        {&w.btn_tutorial, "btn_tutorial", "Tutorial", 12, false},
        {&w.btn_dark, "btn_dark", "Dark Mode", 12, false},
    };
    for (const Spec& s : specs) {
        auto* b = new QPushButton(s.caption, w.bottom_frame);
        b->setObjectName(s.name);
        b->setFont(ui_font(10, s.bold));
        QFontMetrics fm(b->font());
        b->setFixedSize(char_width(b->font(), s.width) + 8, fm.lineSpacing() * 2 + 8);
        b->move(x, 0);
        x += b->width() + 10;
        height = std::max(height, b->height());
        *s.button = b;
    }
    w.bottom_frame->setFixedHeight(height);
    QWidget* block = with_outer_space(w.bottom_frame, 10, 5);
    block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pack_bottom(w, block);
}

void add_status_bar(Window& w) {
    w.status_bar = new QFrame;
    w.status_bar->setObjectName("status_bar");
    w.status_bar->setFixedHeight(25);
    set_colors(w.status_bar, kStatusBg);
    auto* row = new QHBoxLayout(w.status_bar);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(10);
    auto label = [&](QLabel*& l, const char* name, const char* text) {
        l = new QLabel(text);
        l->setObjectName(name);
        set_colors(l, kStatusBg);
        l->setMinimumWidth(char_width(l->font(), 15));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(l);
    };
    label(w.lbl_status, "lbl_status", "Status: Stopped");
    label(w.lbl_clicks, "lbl_clicks", "Clicks: 0");
    label(w.lbl_timer, "lbl_timer", "Time: 00:00:00");
    row->addStretch(1);
    w.status_bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pack_bottom(w, w.status_bar);
}

} // namespace varnok
