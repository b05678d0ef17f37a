#pragma once
namespace host {
// Placeholder until the host configuration is read: reads nothing.
void ReadHostConfig() {}
}
