# Interpreter a sidereal solar return
#
# From the current natal horoscope (asking for a horoscope file when none is
# current), computes the sidereal solar return of this year: the moment when
# the Sun comes back to its natal longitude in the fixed zodiac, for the age
# reached in the current year (UTC), at the birth place. The natal longitude
# is taken in the fixed zodiac the return charts are computed in (the zero
# date and ephemeris of the options), whatever the horoscope file was saved
# with. Writes the return's
# moment, its ascendant sign and the houses of its Sun and Moon, each
# followed by its passage of interpretation file 3
# (txtinterpretation/us/inter_us3.txt by default).
#
# Passage identifiers of file 3:
#   rs_Ascendant_in_<Sign>   the ascendant sign of the return
#   rs_Sun_house_<n>         the return's Sun in house n (1..12)
#   rs_Moon_house_<n>        the return's Moon in house n (1..12)
# Signs follow the zodiac of the options (fixed or movable); the return
# chart is computed with the options' house system, and houses follow their
# direction and cusp placement. A return chart whose house system could not
# place the cusps around its Sun or Moon (Placidus far north, say) gives them
# no house, and the text says so. A birth after this year has no return yet.

namespace eval ::rs {
    variable unreadable 0
    variable file 3
    variable signs {Aries Taurus Gemini Cancer Leo Virgo Libra Scorpio
                    Sagittarius Capricorn Aquarius Pisces}
    # Mean daily motion of the Sun in longitude, degrees.
    variable sunSpeed 0.9856
    # Length of the sidereal year, days.
    variable siderealYear 365.25636
}

# Writes the passage of that identifier, or a note when the file has none.
# A file that cannot be read (not there, or refused because another user
# could change it) is said once, with why, and the reading goes on
# without its passages.
proc ::rs::passage {id} {
    variable file
    variable unreadable
    if {$unreadable} return
    if {[catch {AstroIdStr2nTxt $id $file} n]} {
        set unreadable 1
        set at [string first ***Error*** $n]
        if {$at > 0} {set n [string range $n 0 [expr {$at - 1}]]}
        PutTxt "(Interpretation file $file cannot be read, so this reading has none of its passages: [string trim $n].)"
        return
    }
    if {$n < 1} {
        PutTxt "(No passage \"$id\" in interpretation file $file.)"
        return
    }
    PutAstroTxt $n $file -notitle
}

proc ::rs::ordinal {n} {
    switch -- $n {
        1 {return 1st}
        2 {return 2nd}
        3 {return 3rd}
        default {return ${n}th}
    }
}

# The signed difference a - b of two longitudes, in ]-180, 180].
proc ::rs::difference {a b} {
    set d [expr {fmod($a - $b, 360.0)}]
    if {$d > 180.0} {set d [expr {$d - 360.0}]}
    if {$d <= -180.0} {set d [expr {$d + 360.0}]}
    return $d
}

# The sign (0..11) of a body in the rasi chart of that zodiac, or -1 when the
# chart has no place for it.
proc ::rs::signOf {body zodiac} {
    if {[catch {SignOfPlanet $body $zodiac -rasi} sign] || $sign < 0 || $sign > 11} {
        return -1
    }
    return $sign
}

# Computes the return chart near the Julian day `jd` (UT) and leaves it
# current; answers its number in the script's horoscope list, or 0.
proc ::rs::computeReturn {jd natalSun name place} {
    variable sunSpeed
    for {set step 0} {$step < 20} {incr step} {
        set date [JD2UTDate $jd -UT]
        set number [ComputeHoroscope -datehourUT $date {*}$place -name $name]
        set d [difference $natalSun [FixLongOfPlanet 0]]
        if {abs($d) < 1e-6} {return $number}
        # A trial chart is not kept.
        RemoveHoroscope $number
        set jd [expr {$jd + $d / $sunSpeed}]
    }
    return 0
}

proc ::rs::run {} {
    variable signs
    variable siderealYear

    if {![IsCurrentHoroscopeValid]} {
        if {[SetCurrentHoroscope -title Natal horoscope for the sidereal solar return] == 0} {
            PutTxt "No horoscope was chosen: no solar return to interpret."
            return
        }
    }

    if {[GetAstroType] == 1} {
        set zodiac -mov
    } else {
        set zodiac -fix
    }
    set direction [expr {[isSHSD] ? "-shsd" : "-shod"}]
    set center [expr {[isHouseCuspCenter] ? "-center" : "-nocenter"}]

    # The natal data.
    set who [string trim "[FirstName] [Name]"]
    set birth [BirthDateHourUT]
    set birthJD [DateUT2JD {*}$birth]
    regexp {^(-?[0-9]+)-} $birth -> birthYear
    set birthYear [scan $birthYear %d]
    set thisYear [scan [clock format [clock seconds] -format %Y -gmt 1] %d]
    set age [expr {$thisYear - $birthYear}]
    set longitude [string trim [LongitudeOfBirthPlace]]
    set latitude [string trim [LatitudeOfBirthPlace]]
    set place [list -place_longitude $longitude -place_latitude $latitude]
    foreach {option text} [list -city_name [BirthCity] -county_name [BirthCounty] \
                               -state_name [BirthState] -country_name [BirthCountry]] {
        set text [string trim $text]
        if {$text ne ""} {lappend place $option $text}
    }
    set lastName [string trim [Name]]
    # The return charts' last name, kept within the 29 characters a chart's
    # name holds (ComputeHoroscope refuses a longer one).
    set name [string trim [string range [string trim "SR$age $lastName"] 0 28]]

    set title "Sidereal solar return of $who"
    PutTxt $title
    PutTxt [string repeat = [string length $title]]
    PutTxt "Born: $birth UT"
    if {$age < 0} {
        PutTxt "The birth lies after this year ($thisYear): there is no solar return yet."
        return
    }

    # The natal Sun as the return charts see it: the birth computed again,
    # as they are, with the options' zero date and ephemeris. The file's own
    # value may come from another zero date (days away) or ephemeris.
    if {![catch {ComputeHoroscope -datehourUT {*}$birth {*}$place -name $name} natal]} {
        set natalSun [FixLongOfPlanet 0]
        RemoveHoroscope $natal
    } elseif {[ZeroJDET] == [ZeroJDET -global]} {
        # A birth outside the options' ephemeris: the file's own value, in
        # the same zodiac.
        set natalSun [FixLongOfPlanet 0]
    } else {
        PutTxt "The birth lies outside the ephemeris of the options and the horoscope file has another zero date: no solar return."
        return
    }
    PutTxt "Natal Sun: [string trim [FormatSignLongitude $natalSun]] (fixed zodiac)"
    PutTxt "Return for the age of $age, at the birth place ($longitude, $latitude)"

    set number [computeReturn [expr {$birthJD + $age * $siderealYear}] $natalSun $name $place]
    if {$number == 0} {
        PutTxt "The moment of the solar return could not be found."
        return
    }
    PutTxt "Return moment: [BirthDateHourUT] UT"
    PutTxt ""

    set asc [signOf 7 $zodiac]
    if {$asc < 0} {
        PutTxt "The return chart has no place for its ascendant."
    } else {
        set ascName [lindex $signs $asc]
        PutTxt "Ascendant of the return in $ascName"
        passage rs_Ascendant_in_$ascName
    }
    PutTxt ""

    foreach {body key} {0 Sun 1 Moon} {
        set signName [lindex $signs [signOf $body $zodiac]]
        if {[catch {HouseOfPlanet $body -rasi $direction $center} house]} {
            PutTxt "$key of the return in $signName, in no house: the [TypeOfHouse -name] cusps around it are undefined in the return chart."
        } else {
            PutTxt "$key of the return in $signName, in the [ordinal $house] house"
            passage rs_${key}_house_$house
        }
        PutTxt ""
    }
}

::rs::run
