// The application's one top-level window. It holds the root view and tells
// once, after its first frame has been drawn.
#pragma once

#include <QWidget>

namespace kalvo {

class KalvoWindow : public QWidget {
    Q_OBJECT
public:
    // The size the window has before start-up sizes it.
    static constexpr QSize kInitialSize{1280, 720};

    explicit KalvoWindow(QWidget* parent = nullptr);

    // Replaces the content filling the window; the window owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }
    bool firstFrameDrawn() const { return _firstFrameDrawn; }

signals:
    void firstFrame();

protected:
    bool event(QEvent* event) override;

private:
    QWidget* _content = nullptr;
    bool _firstFrameDrawn = false;
};

}  // namespace kalvo
