/*
 * Paints one small thumbnail of the current picture for each style's preset, one at a time, on a
 * background painter. Results go to a shared in-memory store and to PNG files in the cache folder.
 * A thumbnail's key joins a hash of the reduced picture to a hash of the preset's values, and both
 * hashes are salted with kFormat, so the same picture and preset map to the same file. setPicture
 * and setStyles both call restart, which loads kept files and rebuilds the queue. paintNext starts
 * one request, and finished stores its result and then calls paintNext again. m_running holds the
 * key in progress and keeps requests one at a time.
 */
#include "TStyleThumbnails.h"

#include "TStrovane.h"
#include "TStyleThumbnailProvider.h"
#include "TStyleThumbnailStore.h"

#include <QBuffer>
#include <QDebug>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <opencv2/imgproc.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace {

// Changes whenever thumbnails of the same values would come out otherwise.
const QByteArray kFormat = QByteArrayLiteral("strovane-thumbnail-1");

// Written whole or not at all, for the user's eyes only.
bool writePrivately(const QString& path, const QImage& image)
{
    // The image is encoded in memory first, so a failed encode never creates or touches the file.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    QSaveFile file(path);
    // Permissions are narrowed to the owner before any byte is written; QSaveFile replaces the
    // target only on commit.
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QImage toImage(const cv::Mat& bgr16)
{
    cv::Mat bgr8, rgb;
    // Dividing by 257 maps 65535 exactly to 255 and 0 to 0.
    bgr16.convertTo(bgr8, CV_8U, 1.0 / 257.0);
    cv::cvtColor(bgr8, rgb, cv::COLOR_BGR2RGB);
    // The copy is needed because the QImage would otherwise point into rgb's buffer, which is
    // freed on return.
    return QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888).copy();
}

} // namespace

TStyleThumbnails::TStyleThumbnails(QObject* parent)
    : QObject(parent)
    , m_effect(TStrovane::backgroundPainter())
{
    connect(m_effect.get(), &TEffect::procFinished, this, &TStyleThumbnails::finished);
}

TStyleThumbnails::~TStyleThumbnails() = default;

cv::Mat TStyleThumbnails::reduced(const cv::Mat& picture)
{
    const int longer = std::max(picture.cols, picture.rows);
    // Pictures already small enough are cloned, so m_small never shares the caller's buffer.
    if (longer <= kSide)
        return picture.clone();
    const double scale = double(kSide) / longer;
    cv::Mat small;
    // Each side is rounded and kept at one pixel or more, so a very thin picture still yields a
    // valid image.
    cv::resize(picture, small,
               cv::Size(std::max(1, int(std::lround(picture.cols * scale))), std::max(1, int(std::lround(picture.rows * scale)))),
               0, 0, cv::INTER_AREA);
    return small;
}

void TStyleThumbnails::setPicture(const TSMat& picture)
{
    // The same uid means the same picture, so no hashing and no restart take place.
    if (picture.uid() == m_picture.uid())
        return;
    m_picture = picture;
    m_pictureKey.clear();
    m_small = TSMat();
    if (!picture.isEmpty()) {
        const cv::Mat small = reduced(picture.mat());
        m_small = TSMat(small);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(kFormat);
        hash.addData(QByteArray::number(small.cols) + 'x' + QByteArray::number(small.rows) + ':'
                     + QByteArray::number(small.type()));
        // Rows are hashed one by one over their pixel bytes only, so any padding in the row step
        // does not change the key.
        for (int y = 0; y < small.rows; ++y)
            hash.addData(reinterpret_cast<const char*>(small.ptr(y)), int(small.cols * small.elemSize()));
        m_pictureKey = QString::fromLatin1(hash.result().toHex());
    }
    restart();
    emit pictureChanged();
}

void TStyleThumbnails::setStyles(const QVariantList& styles)
{
    m_styles = styles;
    m_styleKeys.clear();
    for (const QVariant& style : styles) {
        const QVariantMap s = style.toMap();
        // QJsonObject keeps its keys sorted, so equal presets give equal bytes whatever order
        // their values were inserted in.
        const QByteArray values = QJsonDocument(QJsonObject::fromVariantMap(s.value(QStringLiteral("preset")).toMap()))
                                      .toJson(QJsonDocument::Compact);
        m_styleKeys.insert(s.value(QStringLiteral("guid")).toString(),
                           QString::fromLatin1(QCryptographicHash::hash(kFormat + values, QCryptographicHash::Sha1).toHex()));
    }
    restart();
    emit stylesChanged();
}

QString TStyleThumbnails::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/style-thumbnails");
}

QString TStyleThumbnails::keyOf(const QString& guid) const
{
    const QString style = m_styleKeys.value(guid);
    // Without a picture or for an unknown guid there is no key, and callers treat that as nothing
    // to show.
    if (m_pictureKey.isEmpty() || style.isEmpty())
        return QString();
    return m_pictureKey + QLatin1Char('-') + style;
}

QString TStyleThumbnails::pathOf(const QString& key) const
{
    return folder() + QLatin1Char('/') + key + QStringLiteral(".png");
}

QUrl TStyleThumbnails::source(const QString& guid) const
{
    const QString key = keyOf(guid);
    if (key.isEmpty() || !TStyleThumbnailStore::instance().contains(key))
        return QUrl();
    return QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(TStyleThumbnailProvider::kName), key));
}

bool TStyleThumbnails::pending(const QString& guid) const
{
    return m_queue.contains(guid) || (!m_running.isEmpty() && m_running == keyOf(guid));
}

void TStyleThumbnails::prefer(const QStringList& guids)
{
    // Walking backwards and moving each guid to the front keeps the requested order: guids [a,b]
    // on queue [x,a,b] give [b,x,a] and then [a,b,x]. Guids that are not queued are ignored.
    for (int i = guids.size() - 1; i >= 0; --i) {
        if (m_queue.removeOne(guids.at(i)))
            m_queue.prepend(guids.at(i));
    }
}

// What the memory or the disk holds is shown at once; the rest is queued.
void TStyleThumbnails::restart()
{
    QStringList queue;
    TStyleThumbnailStore& store = TStyleThumbnailStore::instance();
    for (const QVariant& style : m_styles) {
        const QString guid = style.toMap().value(QStringLiteral("guid")).toString();
        const QString key = keyOf(guid);
        // The key being painted is skipped, so it is not queued a second time.
        if (key.isEmpty() || store.contains(key) || key == m_running)
            continue;
        const QImage kept(pathOf(key));
        // A kept file is accepted only if it is no larger than a new thumbnail; otherwise it is
        // painted again.
        if (!kept.isNull() && std::max(kept.width(), kept.height()) <= kSide) {
            store.insert(key, kept);
            continue;
        }
        queue << guid;
    }
    // The order asked for before stays where the styles are the same.
    QStringList ordered;
    // An old queue [c,a] with new work [a,b,c] becomes [c,a,b].
    for (const QString& guid : m_queue) {
        if (queue.contains(guid))
            ordered << guid;
    }
    for (const QString& guid : queue) {
        if (!ordered.contains(guid))
            ordered << guid;
    }
    m_queue = ordered;
    // The revision bump tells views to read source() again for every style.
    ++m_revision;
    emit revisionChanged();
    // After whoever changed the picture has said which styles come first.
    QMetaObject::invokeMethod(this, &TStyleThumbnails::paintNext, Qt::QueuedConnection);
}

void TStyleThumbnails::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    if (!paused)
        paintNext();
}

void TStyleThumbnails::paintNext()
{
    // Only one request runs at a time, and nothing starts before a reduced picture exists.
    if (m_paused || !m_running.isEmpty() || m_queue.isEmpty() || m_small.isEmpty())
        return;
    const QString guid = m_queue.takeFirst();
    QVariantMap preset;
    for (const QVariant& style : m_styles) {
        if (style.toMap().value(QStringLiteral("guid")).toString() == guid)
            preset = style.toMap().value(QStringLiteral("preset")).toMap();
    }
    // Resetting first keeps values that one preset sets from carrying over into the next style.
    m_effect->resetParams();
    // A rejected preset is dropped and the next guid is tried; the recursion is never deeper than
    // the queue.
    if (!m_effect->setPreset(preset)) {
        paintNext();
        return;
    }
    m_running = keyOf(guid);
    m_effect->setInput(m_small);
    m_effect->procOutput();
}

void TStyleThumbnails::finished(const QString& mode, const QString& error)
{
    // Only output results count, and only while a thumbnail is being painted.
    if (mode != TProcRequest::modeName(TProcRequest::Output) || m_running.isEmpty())
        return;
    const QString key = m_running;
    m_running.clear();
    if (error.isEmpty() && !m_effect->output().isEmpty()) {
        const QImage image = toImage(m_effect->output().mat());
        TStyleThumbnailStore::instance().insert(key, image);
        // A failed disk write still leaves the thumbnail in memory.
        if (QDir().mkpath(folder()))
            writePrivately(pathOf(key), image);
    } else {
        // A failed guid is not queued again, so its source stays empty until restart.
        qWarning() << "TStyleThumbnails: a thumbnail failed:" << error;
    }
    ++m_revision;
    emit revisionChanged();
    paintNext();
}
