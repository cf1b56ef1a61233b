#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// The picture area of the crop dialog: it shows one picture at its own size and lets the user
// draw one rectangular selection over it with the mouse. Every edge is in pixels of the
// picture shown; right and bottom are exclusive, so a selection's width is right - left.
class PictureSelect : public QWidget
{
    Q_OBJECT

public:
    explicit PictureSelect(QWidget *parent = nullptr);

    // The largest picture that is decoded or made, in pixels: a bigger one is refused rather
    // than filling the memory.
    static constexpr qint64 MaxPixels = 40LL * 1000 * 1000;

    // Reads a picture file of any format Qt reads (JPEG, PNG, GIF, BMP); false when it cannot
    // be read or is larger than MaxPixels. The shown picture is kept unchanged then.
    bool LoadFile(const QString &path);
    bool SetPicture(const QImage &picture);
    // Writes the shown picture as a JPEG file of the given quality.
    bool SaveJpeg(const QString &path, int quality) const;

    const QImage &picture() const { return m_picture; }
    int PictureWidth() const { return m_picture.width(); }
    int PictureHeight() const { return m_picture.height(); }

    bool HasSelection() const { return !m_selection.isEmpty(); }
    int SelLeft() const { return m_selection.left(); }
    int SelTop() const { return m_selection.top(); }
    int SelRight() const { return m_selection.left() + m_selection.width(); }
    int SelBottom() const { return m_selection.top() + m_selection.height(); }
    // Selects the given rectangle, clamped to the picture.
    void Select(int left, int top, int right, int bottom);
    void RemoveSelection();
    // Keeps only the selected part; nothing happens without a selection.
    void CropToSelection();
    // Resamples the shown picture to the given size (each side at least 1 pixel).
    bool Resize(int width, int height);

Q_SIGNALS:
    void EMouseDown();
    void eSelectionEnd();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect clampedTo(const QPoint &a, const QPoint &b) const;

    QImage m_picture;
    QRect m_selection;
    QPoint m_anchor;
    bool m_drawing = false;
};
