#include "app/picker_commands.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include "core/report.h"
#include "input/pickers.h"
#include "ui/pick_overlay.h"
#include "ui/wait.h"

namespace varnok {

void pick_location(QWidget* parent, Form& form, const platform::StartMouseListener& start) {
    QMessageBox::information(parent, "Pick location",
                             "Click on the desired point after closing this message.");
    auto press = std::make_shared<FirstPress>();
    std::string error;
    auto listener = listen_for_first_press(start, press, error);
    if (!listener) {
        report_error("cannot pick a location: " + error);
        return;
    }
    wait_without_input_until(press->done); // the window paints but takes no input
    listener->stop();
    platform::Point at;
    {
        std::lock_guard lock(press->mutex);
        at = *press->at;
    }
    form.pos_x_var.set(std::to_string(at.x));
    form.pos_y_var.set(std::to_string(at.y));
    form.pos_pick_var.set(true);
}

namespace {

void show_picked_color(Form& form, QLabel* swatch, platform::Rgb c) {
    std::string hex = color_text(c);
    form.color_hex_var.set(hex);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(QString::fromStdString(hex)));
    swatch->setPalette(p);
}

// The whole screen as it is now, once the box just closed has left it.
std::optional<QImage> still_screen(const platform::ScreenCapture& screen) {
    wait_without_input(150);
    platform::ScreenImage shot;
    if (!screen.capture || !screen.capture(shot))
        return std::nullopt;
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < shot.width; ++x) {
            const platform::Rgb c = shot.at(x, y);
            row[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return image;
}

} // namespace

void pick_color(QWidget* parent, Form& form, QLabel* swatch, const platform::Mouse& mouse,
                const platform::ScreenCapture& screen, const UiWait& wait) {
    QMessageBox::information(parent, "Pick color",
                             "You have 3 seconds after closing to position the cursor.");
    wait(3000);
    const std::optional<platform::Point> where = mouse.position ? mouse.position() : std::nullopt;
    if (!where) {
        report_error("cannot pick a colour: where the pointer is cannot be known here");
        return;
    }
    const platform::Point at = *where;
    form.color_x_var.set(std::to_string(at.x));
    form.color_y_var.set(std::to_string(at.y));
    auto c = screen.pixel ? screen.pixel(at.x, at.y) : std::nullopt;
    if (!c) {
        report_error("cannot read the colour at (" + std::to_string(at.x) + ", " +
                     std::to_string(at.y) + ")");
        return;
    }
    show_picked_color(form, swatch, *c);
}

void pick_location_on_overlay(QWidget* parent, Form& form, const platform::ScreenCapture& screen) {
    QMessageBox::information(parent, "Pick location",
                             "Click on the desired point after closing this message.");
    const std::optional<QImage> still = still_screen(screen);
    if (!still) {
        report_error("cannot pick a location: the screen cannot be read");
        return;
    }
    const std::optional<QPoint> at = press_on_overlay(*still);
    if (!at)
        return;
    form.pos_x_var.set(std::to_string(at->x()));
    form.pos_y_var.set(std::to_string(at->y()));
    form.pos_pick_var.set(true);
}

void pick_color_on_overlay(QWidget* parent, Form& form, QLabel* swatch,
                           const platform::ScreenCapture& screen, const OverlayWait& wait) {
    QMessageBox::information(parent, "Pick color",
                             "You have 3 seconds after closing to position the cursor.");
    const std::optional<QImage> still = still_screen(screen);
    if (!still) {
        report_error("cannot pick a colour: the screen cannot be read");
        return;
    }
    const PointerAtEnd end = pointer_on_overlay_after(*still, wait);
    if (end.cancelled)
        return; // the form keeps what it had
    if (!end.at) {
        report_error("cannot pick a colour: the pointer did not come over the screen");
        return;
    }
    const QPoint at = *end.at;
    // As where the pointer can be read: the point is taken, then its colour if it can be.
    form.color_x_var.set(std::to_string(at.x()));
    form.color_y_var.set(std::to_string(at.y()));
    if (!still->valid(at)) {
        report_error("cannot read the colour at (" + std::to_string(at.x()) + ", " +
                     std::to_string(at.y()) + ")");
        return;
    }
    const QRgb c = still->pixel(at);
    show_picked_color(form, swatch,
                      {.r = static_cast<std::uint8_t>(qRed(c)),
                       .g = static_cast<std::uint8_t>(qGreen(c)),
                       .b = static_cast<std::uint8_t>(qBlue(c))});
}

void pick_image_template(QWidget* parent, Form& form, SettingsStore& settings) {
    QString chosen = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                  "Image files (*.png *.jpg *.jpeg *.bmp)");
    if (chosen.isEmpty())
        return;
    std::string path = chosen.toStdString();
    form.template_path_var.set(path);
    settings.set_template_path(path);
}

} // namespace varnok
