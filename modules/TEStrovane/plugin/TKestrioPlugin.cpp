/*
 * Makes the painting module available to QML: its resources, its four types, the classes
 * registered by registerStrovaneClasses, and the image provider that serves style thumbnails.
 */
#include "TKestrioPlugin.h"

#include "StrovaneModule.h"
#include "TStrovane.h"
#include "THueRangeMarks.h"
#include "TPaintingWarmUp.h"
#include "TStyleThumbnailProvider.h"
#include "TStyleThumbnails.h"

#include <QtQml>

static void registerScreens()
{
    Q_INIT_RESOURCE(strovane_qml);
}

static void registerShaders()
{
    Q_INIT_RESOURCE(strovane_shaders);
}

void TKestrioPlugin::registerTypes(const char* uri)
{
    // The static flag initialises the screen resources once per process even if registerTypes runs
    // again; the shaders are initialised on every call.
    static bool screensRegistered = false;
    if (!screensRegistered) {
        registerScreens();
        screensRegistered = true;
    }
    registerShaders();
    qmlRegisterType<TStrovane>(uri, 1, 0, "TStrovane");
    qmlRegisterType<THueRangeMarks>(uri, 1, 0, "THueRangeMarks");
    qmlRegisterType<TStyleThumbnails>(uri, 1, 0, "TStyleThumbnails");
    qmlRegisterType<TPaintingWarmUp>(uri, 1, 0, "TPaintingWarmUp");
    registerStrovaneClasses();
}

void TKestrioPlugin::initializeEngine(QQmlEngine* engine, const char*)
{
    // The provider is added only when the engine has none under that name, so an existing provider
    // is never replaced.
    if (!engine->imageProvider(QLatin1String(TStyleThumbnailProvider::kName)))
        engine->addImageProvider(QLatin1String(TStyleThumbnailProvider::kName), new TStyleThumbnailProvider);
}
