// A drawing surface holding line and text items, like a toolkit canvas: whoever draws
// replaces the items, and the widget paints them. Size changes are reported.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace varnok {

struct CanvasItem {
    enum class Kind { line, text_ne }; // text_ne: anchored by its top-right corner
    Kind kind = Kind::line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string color;
    int width = 1;
    std::string text;
    bool operator==(const CanvasItem&) const = default;
};

class Canvas : public QWidget {
  public:
    explicit Canvas(QWidget* parent = nullptr);

    std::vector<CanvasItem> items;
    std::function<void()> on_resize;

    void set_items(std::vector<CanvasItem> new_items);
    void set_background(const QColor& c);

  protected:
    void paintEvent(QPaintEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
};

} // namespace varnok
