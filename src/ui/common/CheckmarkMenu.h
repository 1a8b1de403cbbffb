#pragma once

class QMenu;

// Marks the checked item of a menu with the "checkmark" symbol and draws no indicator for the others
// (instead of the style's check boxes or radio dots). The actions stay checkable, so screen readers
// still hear which one is checked.
void useCheckmarks(QMenu* menu);
