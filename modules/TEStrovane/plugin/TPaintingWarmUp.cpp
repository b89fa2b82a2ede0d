/*
 * Builds a silent background painter, gives it the made-up picture at the preview decimation, and
 * starts one preview as soon as the object exists. When that process finishes, the painter is
 * dropped on a later turn of the event loop, which makes done() true and sends doneChanged.
 */
#include "TPaintingWarmUp.h"

#include "TStrovane.h"

#include <TSMat.h>

#include <opencv2/imgproc.hpp>

TPaintingWarmUp::TPaintingWarmUp(QObject* parent)
    : QObject(parent)
    , m_effect(TStrovane::backgroundPainter())
{
    // The decimation is set before the input and the request, so the preview runs at this
    // reduction.
    m_effect->setDecimation(kDecimation);
    connect(m_effect.get(), &TEffect::procFinished, this, [this] {
        // Not from inside the effect's own signal.
        QMetaObject::invokeMethod(this, [this] {
            // Dropping the effect is what done() reports.
            m_effect.reset();
            emit doneChanged();
        }, Qt::QueuedConnection);
    });
    m_effect->setInput(TSMat(picture()));
    m_effect->procPreview();
}

TPaintingWarmUp::~TPaintingWarmUp() = default;

cv::Mat TPaintingWarmUp::picture()
{
    // Edges and gradients, so that every stage has work.
    cv::Mat bgr(160, 256, CV_16UC3);
    // Channel values stay within 16 bits: x·255 peaks at 255·255 = 65025 and y·400 peaks at
    // 159·400 = 63600.
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x)
            bgr.at<cv::Vec3w>(y, x) = cv::Vec3w(ushort(x * 255), ushort(y * 400), ushort(20000));
    cv::circle(bgr, cv::Point(150, 80), 45, cv::Scalar(8000, 50000, 60000), cv::FILLED);
    cv::rectangle(bgr, cv::Rect(30, 30, 50, 90), cv::Scalar(60000, 12000, 3000), cv::FILLED);
    return bgr;
}
