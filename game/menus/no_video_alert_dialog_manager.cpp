/*
 * Answers the dialog's OK control by destroying its whole hierarchy from the root.
 */
#include "game/menus/no_video_alert_dialog_manager.h"

NoVideoAlertDialogManager::NoVideoAlertDialogManager() {
  expose("okButtonClicked", &NoVideoAlertDialogManager::okButtonClicked);
}

void NoVideoAlertDialogManager::okButtonClicked() { engine().destroy(gameObject().root()); }
