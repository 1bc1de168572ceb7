#pragma once

// Texts and addresses shared by every unit.
constexpr const char* ProductTitle = "ZX417 DSP Processor Editor";
constexpr const char* VersionText = "V1.0";
constexpr const char* ApplicationTitle = "ZX417 DSP PROCESSOR Editor V1.0";
// Names the folder of the user settings (~/.config/ZX417/).
constexpr const char* OrganizationName = "ZX417";
constexpr const char* DefaultDeviceIp = "192.168.1.101";
