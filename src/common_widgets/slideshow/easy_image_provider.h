// The photos a viewer pages through: how many there are, the image at each
// index and the view element that draws it.
#pragma once

#include <QEasingCurve>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "services/photos/image_source.h"

class QWidget;

namespace kalvo {

class ZoomableContent;

// An argument outside what the callee accepts; `name` is the argument's name.
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(const QString& name, const QString& message)
        : std::invalid_argument(message.toStdString()), _name(name), _message(message) {}
    const QString& name() const { return _name; }
    const QString& message() const { return _message; }

private:
    QString _name;
    QString _message;
};

class EasyImageProvider {
public:
    static constexpr std::chrono::milliseconds kFadeInDuration{300};

    virtual ~EasyImageProvider() = default;

    virtual int imageCount() const = 0;
    virtual int initialIndex() const { return 0; }
    // The image at `index`; throws InvalidArgumentError outside the source.
    virtual ImageSource imageBuilder(int index) const = 0;

    std::chrono::milliseconds fadeInDuration() const { return kFadeInDuration; }
    QEasingCurve fadeInCurve() const;

    // The view that draws the image at `index`, owned by `parent`.
    ZoomableContent* imageWidgetBuilder(int index, QWidget* parent) const;
    // A circular progress indicator; `value` from 0 to 1, none when
    // indeterminate.
    QWidget* progressIndicatorWidgetBuilder(int index, std::optional<double> value, QWidget* parent) const;
};

class SingleImageProvider : public EasyImageProvider {
public:
    explicit SingleImageProvider(ImageSource image) : _image(std::move(image)) {}
    int imageCount() const override { return 1; }
    ImageSource imageBuilder(int index) const override;

private:
    ImageSource _image;
};

class MultiImageProvider : public EasyImageProvider {
public:
    // Throws InvalidArgumentError for an empty list.
    explicit MultiImageProvider(QList<ImageSource> imageProviders);
    int imageCount() const override { return static_cast<int>(_imageProviders.size()); }
    ImageSource imageBuilder(int index) const override;
    const QList<ImageSource>& imageProviders() const { return _imageProviders; }

private:
    QList<ImageSource> _imageProviders;
};

}  // namespace kalvo
