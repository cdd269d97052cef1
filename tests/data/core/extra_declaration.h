#pragma once
namespace KdSdk {
class KdCore;
class UsbBackend; // an internal seam leaking into the public header
}
