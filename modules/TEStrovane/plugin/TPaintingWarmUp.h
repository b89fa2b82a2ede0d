#pragma once

#include <QObject>

#include <opencv2/core.hpp>

#include <memory>

class TStrovane;

// Paints a small made-up picture once, in the background, while the program
// starts. A CPU rasteriser compiles each shader variant the first time it
// draws with it (about 0.9 s for a painting on two cores); Mesa keeps what
// it compiled on disk, where the first painting of the user's photograph
// finds it. Any work for the user goes first.
class TPaintingWarmUp : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)
public:
    explicit TPaintingWarmUp(QObject* parent = nullptr);
    ~TPaintingWarmUp() override;

    bool done() const { return !m_effect; }

    // Shaped as a landscape photograph's working images are: its
    // preprocessing size a power of two wide only, its preview neither way
    // (a rasteriser compiles such textures apart).
    static cv::Mat picture();
    // The preview's reduction of the picture, as at fit zoom.
    static constexpr int kDecimation = 3;

signals:
    void doneChanged();

private:
    std::unique_ptr<TStrovane> m_effect;
};
