#include "ui/pick_overlay.h"

#include <QApplication>
#include <QPointer>

#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace varnok {
namespace {

// The still screen, full-screen on the screen the pointer is on; positions over it are
// given in the shot's coordinates.
class Overlay : public QWidget {
  public:
    explicit Overlay(const QImage& shot) : shot_(shot) {
        setObjectName("pick_overlay");
        setWindowTitle("Varnok pick");
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    std::optional<QPoint> pointer;
    std::optional<QPoint> pressed_at;
    bool pressed = false;
    bool cancelled = false;
    QEventLoop* loop = nullptr;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.drawImage(QPoint(0, 0), shot_, QRect(origin(), size()));
    }
    void enterEvent(QEnterEvent* e) override { note(e->position()); }
    void mouseMoveEvent(QMouseEvent* e) override { note(e->position()); }
    void mousePressEvent(QMouseEvent* e) override {
        if (pressed || cancelled)
            return;
        note(e->position());
        pressed_at = pointer;
        pressed = true;
        end();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && !pressed) {
            cancelled = true;
            end();
        }
    }
    void closeEvent(QCloseEvent*) override {
        if (!pressed)
            cancelled = true;
        end();
    }

  private:
    QPoint origin() const { return screen() ? screen()->geometry().topLeft() : QPoint(); }
    // Events that come after the press or Escape (the loop ends after the batch it is
    // in) change nothing.
    void note(QPointF local) {
        if (!pressed && !cancelled)
            pointer = origin() + local.toPoint();
    }
    void end() {
        if (loop)
            loop->quit();
    }
    QImage shot_;
};

// Shows the overlay and runs `wait` (which quits `loop`) until it ends.
template <typename Wait> void show_overlay(Overlay& o, QEventLoop& loop, Wait wait) {
    o.loop = &loop;
    o.showFullScreen();
    o.raise();
    o.activateWindow();
    o.setFocus();
    wait();
    loop.exec();
    o.loop = nullptr;
    o.hide();
}

} // namespace

std::optional<QPoint> press_on_overlay(const QImage& shot) {
    Overlay o(shot);
    QEventLoop loop;
    show_overlay(o, loop, [] {});
    if (o.cancelled || !o.pressed)
        return std::nullopt;
    return o.pressed_at;
}

OverlayWait overlay_wait_ms(int ms) {
    return [ms](std::function<void()> end) { QTimer::singleShot(ms, qApp, std::move(end)); };
}

PointerAtEnd pointer_on_overlay_after(const QImage& shot, const OverlayWait& wait) {
    Overlay o(shot);
    QEventLoop loop;
    QPointer<QEventLoop> running(&loop);
    show_overlay(o, loop, [&] {
        wait([running] {
            if (running)
                running->quit();
        });
    });
    if (o.cancelled)
        return {.cancelled = true, .at = std::nullopt};
    return {.cancelled = false, .at = o.pointer};
}

} // namespace varnok
