#pragma once

class QMessageBox;
class QPushButton;

// Makes `safe` the default and the escape button of `box` and keeps `destructive` from ever becoming the
// default (QMessageBox would make it so), so that Return and Escape both take the safe way; both show
// the pointing hand.
void setSafeDefaultButton(QMessageBox& box, QPushButton* safe, QPushButton* destructive);
