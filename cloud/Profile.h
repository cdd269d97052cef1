#pragma once

#include <QString>

// The signed-in member's profile as the account service reports it.
struct Profile {
    QString id; // the member's numeric id in decimal
    QString username;
    QString email;
};
