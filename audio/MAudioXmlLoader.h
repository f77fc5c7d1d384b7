#pragma once

// Hands the audio controls' element names ("grapheditor") to the XML loader.
// Called once at start-up, before the first XML load; later calls do nothing.
void MAudioRegisterXmlLoader();
