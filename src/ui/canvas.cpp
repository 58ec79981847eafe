#include "ui/canvas.h"

#include <QPainter>
#include <QResizeEvent>

namespace varnok {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    set_background(QColor("white"));
}

void Canvas::set_background(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
}

void Canvas::set_items(std::vector<CanvasItem> new_items) {
    if (new_items == items)
        return;
    items = std::move(new_items);
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const CanvasItem& it : items) {
        QColor color(QString::fromStdString(it.color));
        if (it.kind == CanvasItem::Kind::line) {
            // Horizontal and vertical lines (the axes) sit on whole pixels, drawn crisp;
            // slanted ones (the data line) are smoothed.
            const bool straight = it.x1 == it.x2 || it.y1 == it.y2;
            p.setRenderHint(QPainter::Antialiasing, !straight);
            if (straight) {
                p.setPen(QPen(color, it.width, Qt::SolidLine, Qt::SquareCap));
                p.drawLine(QPoint(qRound(it.x1), qRound(it.y1)),
                           QPoint(qRound(it.x2), qRound(it.y2)));
            } else {
                p.setPen(QPen(color, it.width, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(it.x1, it.y1), QPointF(it.x2, it.y2));
            }
        } else {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(color);
            QString text = QString::fromStdString(it.text);
            QFontMetricsF fm(font());
            double w = fm.horizontalAdvance(text);
            p.drawText(QRectF(it.x1 - w, it.y1, w, fm.height()), Qt::AlignRight | Qt::AlignTop,
                       text);
        }
    }
}

void Canvas::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    if (on_resize)
        on_resize();
}

} // namespace varnok
