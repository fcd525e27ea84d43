/*
 * libspa extensions beyond NREL's interface, for callers that evaluate many records.
 *
 * Includable from C and C++.
 */
#ifndef QORV_LIBSPA_SPA_SERIES_H
#define QORV_LIBSPA_SPA_SERIES_H

#include <stddef.h>

#include "spa.h"

#ifdef __cplusplus
extern "C" {
#endif

/* spa_calculate on each of the count records: codes[i] is what spa_calculate(&records[i])
 * returns, and every record gets the same bits it would get from that call. The records are
 * evaluated several at a time where that is faster. */
void spa_calculate_series(spa_data *records, int *codes, size_t count);

/* The equation of time in minutes, from the intermediates that a successful spa_calculate
 * (any selector) has written to *spa: the same bits as the eot field that SPA_ZA_RTS and
 * SPA_ALL fill in, without their sunrise, transit and sunset. */
double spa_equation_of_time(const spa_data *spa);

#ifdef __cplusplus
}
#endif

#endif
