/*
 * Holds one picture and a selection in its pixel coordinates, and edits both. Loading, cropping
 * and resizing replace the picture, drop the selection, which belonged to the old pixels, and fix
 * the widget to the new size, so mouse positions equal picture positions. A drag runs from press
 * through move to release, sharing the anchor and the drawing flag.
 */
#include "main/pictures/PictureSelect.h"

#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>

PictureSelect::PictureSelect(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wpdCrop"));
    setCursor(Qt::CrossCursor);
}

bool PictureSelect::LoadFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so an oversized file is refused without its pixels
    // being read. The product is taken in 64 bits: 50000 by 50000 would overflow an int.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPixels)
        return false;
    QImage picture;
    if (!reader.read(&picture))
        return false;
    return SetPicture(picture);
}

bool PictureSelect::SetPicture(const QImage &picture)
{
    if (picture.isNull() || qint64(picture.width()) * picture.height() > MaxPixels)
        return false;
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
    m_selection = QRect();
    setFixedSize(m_picture.size());
    update();
    return true;
}

bool PictureSelect::SaveJpeg(const QString &path, int quality) const
{
    QImageWriter writer(path, "jpg");
    writer.setQuality(quality);
    return writer.write(m_picture);
}

QRect PictureSelect::clampedTo(const QPoint &a, const QPoint &b) const
{
    const QRect bounds(QPoint(0, 0), m_picture.size());
    // Clamped to the width itself, not width - 1, because the right edge is exclusive. In a
    // picture 100 wide, a drag from 120 back to 30 gives left 30, right 100 and width 70.
    const int left = std::clamp(std::min(a.x(), b.x()), 0, m_picture.width());
    const int right = std::clamp(std::max(a.x(), b.x()), 0, m_picture.width());
    const int top = std::clamp(std::min(a.y(), b.y()), 0, m_picture.height());
    const int bottom = std::clamp(std::max(a.y(), b.y()), 0, m_picture.height());
    return QRect(left, top, right - left, bottom - top).intersected(bounds);
}

void PictureSelect::Select(int left, int top, int right, int bottom)
{
    m_selection = clampedTo(QPoint(left, top), QPoint(right, bottom));
    update();
}

void PictureSelect::RemoveSelection()
{
    m_selection = QRect();
    update();
}

void PictureSelect::CropToSelection()
{
    if (m_selection.isEmpty())
        return;
    m_picture = m_picture.copy(m_selection);
    m_selection = QRect();
    setFixedSize(m_picture.size());
    update();
}

bool PictureSelect::Resize(int width, int height)
{
    if (width < 1 || height < 1 || qint64(width) * height > MaxPixels || m_picture.isNull())
        return false;
    m_picture = m_picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_selection = QRect();
    setFixedSize(m_picture.size());
    update();
    return true;
}

void PictureSelect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    if (!m_selection.isEmpty()) {
        QPen pen(Qt::white, 1, Qt::DashLine);
        // A solid black frame lies under the white dashes, so the outline shows on light and dark
        // pictures alike.
        p.setPen(Qt::black);
        // drawRect paints one pixel beyond the given width and height, so both are reduced by one
        // to stay inside the selection.
        p.drawRect(m_selection.adjusted(0, 0, -1, -1));
        p.setPen(pen);
        p.drawRect(m_selection.adjusted(0, 0, -1, -1));
    }
}

void PictureSelect::mousePressEvent(QMouseEvent *event)
{
    // Sent for every button, before the check that only the left one starts a drag.
    Q_EMIT EMouseDown();
    if (event->button() != Qt::LeftButton)
        return;
    m_anchor = event->position().toPoint();
    m_drawing = true;
}

void PictureSelect::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawing)
        return;
    m_selection = clampedTo(m_anchor, event->position().toPoint());
    update();
}

void PictureSelect::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drawing || event->button() != Qt::LeftButton)
        return;
    m_drawing = false;
    m_selection = clampedTo(m_anchor, event->position().toPoint());
    update();
    // A click without movement leaves an empty selection and sends no signal.
    if (!m_selection.isEmpty())
        Q_EMIT eSelectionEnd();
}
