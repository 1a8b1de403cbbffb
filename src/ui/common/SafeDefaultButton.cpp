/*
 * Points a message box's Return and Escape at the safe button and gives both buttons the
 * pointing-hand cursor.
 */
#include "ui/common/SafeDefaultButton.h"

#include "ui/common/PointingHand.h"

#include <QMessageBox>
#include <QPushButton>

void setSafeDefaultButton(QMessageBox& box, QPushButton* safe, QPushButton* destructive)
{
    destructive->setAutoDefault(false);
    destructive->setDefault(false);
    box.setDefaultButton(safe);
    box.setEscapeButton(safe);
    setPointingHand(safe);
    setPointingHand(destructive);
}
