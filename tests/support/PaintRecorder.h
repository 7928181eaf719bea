/*
 * Records painting through a private paint engine that appends to lists instead of producing
 * pixels. The device owns the public lists and lends the engine pointers to them, so a test paints
 * on the device and then reads the lists directly. Paths, polygons, lines and ellipses leave no
 * trace.
 */
#pragma once
// A paint device (A4 landscape at 300 dpi) that keeps what is drawn on it:
// every text with the point it starts at, every rectangle, in the painter's
// coordinates, and the size of every picture drawn (its source part).
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>
#include <algorithm>
#include <climits>

namespace KcTest {

class TextRecorder : public QPaintDevice {
public:
    TextRecorder()
    {
        m_engine.Texts = &Texts;
        m_engine.Points = &Points;
        m_engine.Rects = &Rects;
        m_engine.Pictures = &Pictures;
    }
    QStringList Texts;
    QList<QPointF> Points; // where each text starts
    QList<QRectF> Rects;
    QList<QSizeF> Pictures;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    bool Contains(const QString& text) const
    {
        return std::any_of(Texts.begin(), Texts.end(), [&](const QString& t) { return t.contains(text); });
    }
    // Counts whole texts, where Contains also matches parts: with "Sum" and "Sum 2" drawn,
    // Count("Sum") is 1.
    int Count(const QString& text) const
    {
        return int(std::count_if(Texts.begin(), Texts.end(), [&](const QString& t) { return t == text; }));
    }
    // The point where the text was drawn first; a null point when it was not.
    QPointF PointOf(const QString& text) const
    {
        // The index fits Points too, because drawTextItem appends to both lists together.
        const qsizetype i = Texts.indexOf(text);
        return i < 0 ? QPointF() : Points[i];
    }

protected:
    // The pixel and millimetre sizes must agree with the resolution: 297 / 25.4 * 300 gives 3508,
    // and 210 / 25.4 * 300 gives 2480.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 3508;
        case PdmHeight:
            return 2480;
        case PdmWidthMM:
            return 297;
        case PdmHeightMM:
            return 210;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale, so returning the scale itself means a ratio of
        // 1.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming every feature makes QPainter leave transformations to the engine, which ignores
        // them: after translate(100, 0), a text drawn at (5, 5) is still recorded at (5, 5).
        Engine() : QPaintEngine(AllFeatures) {}
        QStringList* Texts = nullptr;
        QList<QPointF>* Points = nullptr;
        QList<QRectF>* Rects = nullptr;
        QList<QSizeF>* Pictures = nullptr;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // The target size is dropped: a 200 x 100 picture squeezed into 20 x 10 is recorded as 200
        // x 100.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF& source) override { Pictures->append(source.size()); }
        void drawImage(const QRectF&, const QImage&, const QRectF& source, Qt::ImageConversionFlags) override
        {
            Pictures->append(source.size());
        }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                Rects->append(rects[i]);
        }
        void drawRects(const QRect* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                Rects->append(QRectF(rects[i]));
        }
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        // The point lies on the text's baseline, not at its top. A string that needs several fonts
        // can arrive as several items, each with its own entry.
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            Texts->append(item.text());
            Points->append(p);
        }
        Type type() const override { return User; }
    };
    // Mutable because paintEngine() is const but must return a pointer through which painting
    // changes the engine.
    mutable Engine m_engine;
};

} // namespace KcTest
