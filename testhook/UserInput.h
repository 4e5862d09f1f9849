#pragma once
// What a user's hand does, for the test-hook commands: real mouse events on
// real widgets.
class CTallowmereTopListCtrl;

// A left click (press and release) on the Subject cell of a shown row.
void ClickListRow(CTallowmereTopListCtrl& list, int row);
