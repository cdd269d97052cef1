#pragma once

#include "KdJpegEncoderVT.h"

namespace KdSdk {

// What the shared encoder keeps besides its cache: the accelerated encoder.
class KdJpegEncoderPrivate {
public:
    KdJpegEncoderVT encoderVT;
};

} // namespace KdSdk
