#pragma once
// Time stamps of the scan drivers: the standard 24-character local date text
// (with its line end), printed with the given format ("%s" or "\n%s").
namespace trvx {
void ImprimirFechaHora(const char* formato);
}
