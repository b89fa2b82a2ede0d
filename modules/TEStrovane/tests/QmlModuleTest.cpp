// The painting module as the QML engine loads it: `import TEStrovane 1.0`.
#include <TEFactory.h>

#include <QCoreApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class QmlModule : public ::testing::Test {
protected:
    // The plug-in is looked up under a "qml" folder beside the test binary, so the module must be
    // installed there before any test's import can resolve.
    QmlModule() { engine.addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/qml")); }

    // An object of the module's type declared as `body`; null (with the
    // engine's complaint) when it cannot be made.
    std::unique_ptr<QObject> make(const char* body)
    {
        QQmlComponent component(&engine);
        // Both import lines are put before every body, so callers pass only the object
        // declaration; the empty URL leaves relative imports with no base to resolve against.
        component.setData(QByteArray("import QtQuick 2.5\nimport TEStrovane 1.0\n") + body, QUrl());
        // The caller owns the object that create() returns; it is null when the component fails,
        // and the expectation below then reports the engine's errors while the null is still
        // returned.
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    QQmlEngine engine;
};

TEST_F(QmlModule, ImportingTheModuleRegistersTheTypeTheEffectAndTheResources)
{
    // The size set in QML must read back unchanged through the property system.
    const std::unique_ptr<QObject> effect = make("TStrovane { stroke_brush_size: 0.75 }");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->property("stroke_brush_size").toFloat(), 0.75f);
    EXPECT_EQ(effect->property("canvas_type").toString(), QStringLiteral("7648351e-1332-4812-883b-4d8e92f49613"));
    EXPECT_TRUE(effect->property("showPainting").toBool());

    EXPECT_TRUE(TEFactory::isRegistered(QStringLiteral("TStrovane")));
    const QString shaders = QStringLiteral(":/TEStrovane/strovane/shaders/");
    for (const char* name : {"basicadjust", "diffgauss", "flowbilateral", "gauss", "hsladjust", "lab2rgb", "lic",
                             "painter", "renderimage", "rgb2lab", "sepgauss", "sst", "texturizer", "tfm", "vignette"})
        EXPECT_TRUE(QFile::exists(shaders + QLatin1String(name) + QStringLiteral(".frag"))) << name;
    for (const char* name : {"fullscreen", "texturizer", "painter"})
        EXPECT_TRUE(QFile::exists(shaders + QLatin1String(name) + QStringLiteral(".vert"))) << name;
    // The screens come compiled with the plug-in.
    for (const char* screen : {"TModuleEntry", "TStylePanel", "HSLCrossHatchingOverlay", "TWalkThrough",
                               "TMainPreferenceDialog", "TestCodeStrovane", "TStartup", "TMainPreference"}) {
        // Each screen is only compiled here, not created; isReady is false for a missing resource
        // or any QML error.
        QQmlComponent document(&engine, QUrl(QStringLiteral("qrc:/TEStrovane/%1.qml").arg(QLatin1String(screen))));
        EXPECT_TRUE(document.isReady()) << screen << ": " << document.errorString().toStdString();
    }

    QQmlComponent bench(&engine, QUrl(QStringLiteral("qrc:/TEStrovane/TestCodeStrovane.qml")));
    std::unique_ptr<QObject> benchScreen(bench.create());
    ASSERT_TRUE(benchScreen) << bench.errorString().toStdString();

    QQmlComponent entry(&engine, QUrl(QStringLiteral("qrc:/TEStrovane/TModuleEntry.qml")));
    std::unique_ptr<QObject> screen(entry.create());
    ASSERT_TRUE(screen) << entry.errorString().toStdString();
    // The entry screen must come up with teffect already pointing at an object.
    EXPECT_TRUE(screen->property("teffect").value<QObject*>());
}

// The program paints a made-up picture in the background as it starts;
// it finishes and lets its effect go.
TEST_F(QmlModule, TheWarmUpPaintsOnceAndEnds)
{
    const std::unique_ptr<QObject> warmUp = make("TPaintingWarmUp {}");
    ASSERT_TRUE(warmUp);
    EXPECT_FALSE(warmUp->property("done").toBool());
    // qWaitFor keeps the event loop running while it polls, so the warm-up's queued work can
    // finish; it gives up after two minutes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return warmUp->property("done").toBool(); }, 120000));
}
