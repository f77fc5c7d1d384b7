/*
 * Gives the non-abstract MStyle virtuals their base behaviour. Settings, style lists, colour
 * preparation and window shape do nothing; scaling and brightness matching pass values through;
 * text shadows are fully opaque; no configuration is shown.
 */
#include "ui/style/MStyle.h"

#include "foundation/app/MModule.h"

MString MStyle::GetStylesDirectory()
{
    return stylesDirectory_.IsEmpty() ? MModule::GetDataPath_Global(MString("MStyles")) : stylesDirectory_;
}

void MStyle::GetStyleList(MStringList&) {}
void MStyle::LoadSettings(MXMLItem&) {}
void MStyle::SaveSettings(MXMLItem&) {}
void MStyle::ParseStyle(MWindows* owner) { owner_ = owner; }
bool MStyle::ShowConfiguration(MControl*) { return false; }
MColor MStyle::MatchColorBrightness(MColor color, MControl*, MDrawState) { return color; }
uint8_t MStyle::GetTextShadowAlpha(MControl*) { return 255; }
MPoint MStyle::GetDefaultLayoutBorder(MControl*) { return MPoint(); }
// Identity, so a style that does not override these draws at unscaled sizes.
int32_t MStyle::ScaleX(int32_t value) { return value; }
int32_t MStyle::ScaleY(int32_t value) { return value; }
void MStyle::PrepareControlColors(MControl*) {}
void MStyle::GetWindowShape(MControl*, MAlphaMask&) {}
