/*
 * Registers every parameter from the STROVANE_PARAMS table with its default value. Adds two view
 * switches, showPainting and lowResolutionMode, as state entries beside the parameters. Adds the
 * convertor that brings presets older than version 2.0 up to date. The switch setters share
 * setViewSwitch, so a signal is sent only on a real change. paramInfo answers controls from the
 * same parameter table that feeds registration.
 */
#include "TStrovane.h"

#include "PresetToV20.h"
#include "StrovaneParams.h"

static const QString kShowPainting = QStringLiteral("showPainting");
static const QString kLowResolutionMode = QStringLiteral("lowResolutionMode");

TStrovane::TStrovane(QObject* parent)
    : TEffectMask(parent)
{
// Each table entry expands to one registerParam call, with the entry's key turned into its string
// name, so the property names and the parameter keys always match.
#define STROVANE_REGISTER(key, CType, defaultValue, ...) registerParam<CType>(QStringLiteral(#key), defaultValue, true);
    STROVANE_PARAMS(STROVANE_REGISTER)
#undef STROVANE_REGISTER
    setStateEntry(kShowPainting, true);
    setStateEntry(kLowResolutionMode, false);
    // Gives the effect its name and version 2.0, which is the version the convertor on the next
    // line targets.
    finalizeConstructor(QStringLiteral("TStrovane"), ver(2, 0));
    // Presets from 0.0 up to 2.0 pass through presetToV20 before they are applied.
    addPresetConvertor(ver(0, 0), ver(2, 0), presetToV20);
}

TStrovane::~TStrovane() = default;

std::unique_ptr<TStrovane> TStrovane::backgroundPainter()
{
    auto effect = std::make_unique<TStrovane>();
    effect->setNotificationEnabled(false);
    effect->setBackground(true);
    effect->setShowPainting(false);
    effect->setLowResolutionMode(false);
    return effect;
}

bool TStrovane::showPainting() const
{
    return stateData().value(kShowPainting).toBool();
}

bool TStrovane::lowResolutionMode() const
{
    return stateData().value(kLowResolutionMode).toBool();
}

// View switches change how the result is shown, not the painting: no preview
// request, not part of presets.
bool TStrovane::setViewSwitch(const QString& key, bool value)
{
    // An unchanged value returns false, so callers emit nothing; both keys exist from
    // construction, so toBool never reads a missing entry here.
    if (stateData().value(key).toBool() == value)
        return false;
    setStateEntry(key, value);
    return true;
}

void TStrovane::setShowPainting(bool showPainting)
{
    if (setViewSwitch(kShowPainting, showPainting))
        emit showPaintingChanged(showPainting);
}

void TStrovane::setLowResolutionMode(bool lowResolutionMode)
{
    if (setViewSwitch(kLowResolutionMode, lowResolutionMode))
        emit lowResolutionModeChanged(lowResolutionMode);
}

QVariantMap TStrovane::paramInfo(const QString& key) const
{
    const StrovaneParam* p = strovaneParam(key);
    if (!p)
        return QVariantMap();
    QVariantMap info{{QStringLiteral("label"), QString::fromUtf8(p->ui.label)},
                     {QStringLiteral("group"), QString::fromUtf8(p->ui.group)}};
    // Only ranged parameters carry bounds; other parameters yield just label and group.
    if (p->ui.ranged) {
        info.insert(QStringLiteral("min"), p->ui.min);
        info.insert(QStringLiteral("max"), p->ui.max);
    }
    return info;
}
