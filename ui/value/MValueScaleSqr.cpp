/*
 * Maps the viewed position back by square root, undoing SetPosition's squaring.
 */
#include "ui/value/MValueScaleSqr.h"

#include <cmath>

MValueScaleSqr::MValueScaleSqr(std::unique_ptr<MValue> viewed) : viewed_(std::move(viewed)) {}

double MValueScaleSqr::GetPosition() const { return std::sqrt(viewed_->GetPosition()); }
