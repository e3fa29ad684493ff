// A picture button with a rollover picture, shown while the mouse is over
// it, and an optional caption shown when no picture is loaded.
#pragma once

#include <QImage>
#include <QPushButton>

// The rollover picture of a picture: its centre glows, pure white stays.
QImage Brighten(const QImage& picture);

class ImageButton : public QPushButton {
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    // Loads a picture file; its rollover is built from it when first
    // needed. False (and the pictures unchanged) when the file cannot be read.
    bool loadPicture(const QString& fileName);
    // The picture, its rollover built from it when first needed.
    void setPicture(const QImage& normal);
    void setPictures(const QImage& normal, const QImage& rollover);
    void copyPictures(const ImageButton* other);
    const QImage& picture() const { return normal_; }
    const QImage& rollover() const;
    bool hovered() const { return hovered_; }

signals:
    void mouseEntered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage normal_;
    // Most buttons are never hovered: their glow is made on the first need.
    mutable QImage rollover_;
    mutable bool glowPending_ = false;
    bool hovered_ = false;
};

// Loads a picture of the workspace (its name resolved without regard to
// case) into an image button; false when it is missing or unreadable.
bool LoadButtonPicture(QPushButton* button, const QString& workspace, const QString& name);

// The image button behind a declared QPushButton, or nullptr.
inline ImageButton* AsImage(QPushButton* button) {
    return qobject_cast<ImageButton*>(button);
}
