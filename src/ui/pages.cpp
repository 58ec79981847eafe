#include "ui/pages.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "core/convert.h"

namespace varnok {
namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

int chars(QWidget* w, int n) {
    return QFontMetrics(w->font()).averageCharWidth() * n;
}

// A spin box from 1 to 10 that keeps any typed text as typed.
class TextSpinBox : public QAbstractSpinBox {
  public:
    using QAbstractSpinBox::QAbstractSpinBox;
    QLineEdit* edit() const { return lineEdit(); }
    void stepBy(int steps) override {
        auto v = parse_whole(text().toStdString()).value_or(1);
        v = std::clamp<std::int64_t>(v + steps, 1, 10);
        lineEdit()->setText(QString::number(v));
        emit lineEdit()->textEdited(lineEdit()->text());
    }

  protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
};

// A titled border; "&&" in a title shows one "&".
void frame(QWidget* page, const char* title, int x, int y, int w, int h) {
    auto* f = new QGroupBox(title, page);
    f->setGeometry(x, y, w, h);
}

QLabel* label(QWidget* page, const QString& text, int x, int y) {
    auto* l = new QLabel(text, page);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A user's edit sets the field at once; a program's change of the field shows at once.
void bind_text(QLineEdit* e, Field<std::string>& field) {
    e->setText(q(field.get()));
    QObject::connect(e, &QLineEdit::textEdited, e,
                     [&field](const QString& t) { field.set(t.toStdString()); });
    field.watch([e](const std::string& v) {
        if (e->text() != q(v))
            e->setText(q(v));
    });
}

QLineEdit* entry(QWidget* page, Field<std::string>& field, const char* name, int x, int y,
                 int width_chars, const char* accessible) {
    auto* e = new QLineEdit(page);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->move(x, y);
    e->setFixedWidth(chars(e, width_chars) + 10);
    bind_text(e, field);
    return e;
}

void combo(QWidget* page, Field<std::string>& field, const char* name, const QStringList& values,
           int x, int y, int width_chars, const char* accessible) {
    auto* c = new QComboBox(page);
    c->setObjectName(name);
    c->setAccessibleName(accessible);
    c->addItems(values);
    c->move(x, y);
    c->setFixedWidth(chars(c, width_chars) + 30);
    auto show = [c](const std::string& v) {
        int i = c->findText(q(v));
        // A value that is not listed (a profile can bring one) is still shown.
        c->setPlaceholderText(i < 0 ? q(v) : QString());
        c->setCurrentIndex(i);
    };
    show(field.get());
    QObject::connect(c, &QComboBox::activated, c,
                     [c, &field](int i) { field.set(c->itemText(i).toStdString()); });
    field.watch(show);
}

void radio_pair(QWidget* page, Field<bool>& field, const char* off_caption, int off_x, int off_y,
                const char* on_caption, int on_x, int on_y) {
    auto* group = new QButtonGroup(page);
    auto make = [&](const char* caption, bool value, int x, int y) {
        auto* r = new QRadioButton(caption, page);
        r->setObjectName(caption);
        r->move(x, y);
        r->adjustSize();
        group->addButton(r);
        QObject::connect(r, &QRadioButton::toggled, r, [&field, value](bool checked) {
            if (checked)
                field.set(value);
        });
        return r;
    };
    QRadioButton* off = make(off_caption, false, off_x, off_y);
    QRadioButton* on = make(on_caption, true, on_x, on_y);
    auto show = [off, on](bool v) { (v ? on : off)->setChecked(true); };
    show(field.get());
    field.watch(show);
}

void check(QWidget* page, Field<bool>& field, const char* name, const QString& caption, int x,
           int y) {
    auto* c = new QCheckBox(caption, page);
    c->setObjectName(name);
    c->move(x, y);
    c->adjustSize();
    c->setChecked(field.get());
    QObject::connect(c, &QCheckBox::toggled, c, [&field](bool v) { field.set(v); });
    field.watch([c](bool v) {
        if (c->isChecked() != v)
            c->setChecked(v);
    });
}

void button(QWidget* page, const char* caption, int x, int y, int width,
            const std::function<void()>& command) {
    auto* b = new QPushButton(caption, page);
    b->setObjectName(caption);
    b->move(x, y);
    b->adjustSize();
    if (width > 0)
        b->setFixedWidth(width);
    std::function<void()> cmd = command;
    QObject::connect(b, &QPushButton::clicked, b, [cmd] {
        if (cmd)
            cmd();
    });
}

QListWidget* listbox(QWidget* page, const char* name, int x, int y, int width_chars, int rows,
                     const char* accessible) {
    auto* l = new QListWidget(page);
    l->setObjectName(name);
    l->setAccessibleName(accessible);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFontMetrics fm(l->font());
    l->setGeometry(x, y, chars(l, width_chars) + 6, fm.lineSpacing() * rows + 6);
    return l;
}

} // namespace

void build_tab1(QWidget* page, Form& f, const PageCommands& cmd, Pages& out,
                const std::function<void()>& on_profile_list) {
    frame(page, "Click Interval", 10, 10, 480, 70);
    entry(page, f.hrs_var, "hrs_var", 20, 35, 5, "hours");
    label(page, "hours", 70, 35);
    entry(page, f.min_var, "min_var", 120, 35, 5, "mins");
    label(page, "mins", 170, 35);
    entry(page, f.sec_var, "sec_var", 220, 35, 5, "secs");
    label(page, "secs", 270, 35);
    entry(page, f.ms_var, "ms_var", 320, 35, 7, "milliseconds");
    label(page, "milliseconds", 390, 35);

    frame(page, "Click Options", 10, 90, 230, 90);
    label(page, "Mouse button:", 20, 115);
    combo(page, f.mouse_button_var, "mouse_button_var", {"Left", "Right", "Middle"}, 120, 113, 8,
          "Mouse button:");
    label(page, "Click type:", 20, 145);
    combo(page, f.click_type_var, "click_type_var", {"Single", "Double"}, 120, 143, 8,
          "Click type:");

    frame(page, "Click Repeat", 260, 90, 230, 90);
    radio_pair(page, f.rep_infinite_var, "Repeat", 270, 115, "Repeat until stopped", 270, 145);
    entry(page, f.rep_count_var, "rep_count_var", 350, 115, 5, "Repeat times");
    label(page, "times", 400, 115);

    label(page, "Burst:", 20, 190);
    auto* spin = new TextSpinBox(page);
    spin->setObjectName("burst_var");
    spin->setAccessibleName("Burst:");
    spin->move(70, 188);
    spin->setFixedWidth(chars(spin, 5) + 24);
    bind_text(spin->edit(), f.burst_var);
    label(page, "clicks per interval", 130, 190);

    frame(page, "Cursor Position", 10, 220, 480, 80);
    radio_pair(page, f.pos_pick_var, "Current location", 20, 245, "Pick location", 160, 245);
    button(page, "Pick (F2)", 270, 240, 80, cmd.pick_location);
    label(page, "X", 370, 245);
    entry(page, f.pos_x_var, "pos_x_var", 390, 243, 5, "X");
    label(page, "Y", 440, 245);
    entry(page, f.pos_y_var, "pos_y_var", 460, 243, 5, "Y");

    frame(page, "Profiles", 10, 310, 480, 100);
    button(page, "Save Profile", 20, 335, 100, cmd.save_profile);
    button(page, "Load Profile", 130, 335, 100, cmd.load_profile);
    out.profile_listbox = listbox(page, "profile_listbox", 250, 335, 30, 3, "Profiles");
    if (on_profile_list)
        on_profile_list();
}

void build_tab2(QWidget* page, const PageCommands& cmd, Pages& out) {
    frame(page, "Macro Recorder", 10, 10, 480, 270);
    button(page, "Record", 20, 35, 80, cmd.rec_start);
    button(page, "Stop Rec", 110, 35, 80, cmd.rec_stop);
    button(page, "Play", 200, 35, 80, cmd.rec_play);
    button(page, "Clear", 290, 35, 80, cmd.rec_clear);
    out.macro_list = listbox(page, "macro_list", 20, 75, 60, 10, "Macro Recorder");
    button(page, "Export", 20, 240, 80, cmd.export_macro);
    button(page, "Import", 110, 240, 80, cmd.import_macro);
}

void build_tab3(QWidget* page, Form& f, const PageCommands& cmd, Pages& out) {
    frame(page, "Advanced && Stealth Features", 10, 10, 480, 270);
    check(page, f.color_cond_var, "color_cond_var", "Enable color condition", 20, 35);
    label(page, "Pixel X:", 30, 70);
    entry(page, f.color_x_var, "color_x_var", 80, 68, 6, "Pixel X:");
    label(page, "Y:", 150, 70);
    entry(page, f.color_y_var, "color_y_var", 170, 68, 6, "Pixel Y:");
    button(page, "Pick (F3)", 230, 63, 80, cmd.pick_color);
    label(page, "Expected Color:", 30, 105);
    entry(page, f.color_hex_var, "color_hex_var", 130, 103, 10, "Expected Color:");
    auto* swatch = new QLabel(page);
    swatch->setObjectName("color_preview");
    swatch->setAccessibleName("Color preview");
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor("#000000"));
    swatch->setPalette(p);
    swatch->setGeometry(210, 103, chars(swatch, 4) + 4,
                        QFontMetrics(swatch->font()).lineSpacing() + 4);
    out.color_preview = swatch;
    check(page, f.wait_indefinitely_var, "wait_indefinitely_var", "Wait indefinitely for color", 20,
          140);
    check(page, f.jitter_var, "jitter_var",
          QString::fromUtf8("Humanization: Random cursor movement (Jitter \u00b13 px)"), 20, 170);
    check(page, f.image_cond_var, "image_cond_var", "Enable image detection (OpenCV)", 20, 200);
    entry(page, f.template_path_var, "template_path_var", 230, 200, 30, "Template image");
    button(page, "Browse...", 430, 198, 0, cmd.pick_image_template);
    check(page, f.anti_afk_var, "anti_afk_var", "Anti-AFK (move mouse + random keys)", 20, 230);

    frame(page, "Scheduler", 10, 290, 480, 60);
    button(page, "Set Times", 20, 310, 100, cmd.start_scheduler);
    button(page, "Stop Scheduler", 130, 310, 100, cmd.stop_scheduler);
}

} // namespace varnok
