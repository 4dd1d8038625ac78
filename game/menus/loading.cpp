/*
 * Passes a progress value on to the fill bar.
 */
#include "game/menus/loading.h"

Loading::Loading() { expose("OnValueUpdate", &Loading::OnValueUpdate); }

void Loading::OnValueUpdate(float value) { fillBar->setFillAmount(value); }
