// Interop helper: the save-file classes as the .NET binary formatter sees
// them, with a line-based text form so the C++ tests can drive it.
//
//   mono Korvath.exe write-profile FILE   < text   writes FILE with the formatter
//   mono Korvath.exe read-profile FILE    > text   reads FILE with the formatter
//   mono Korvath.exe write-promo FILE     < text
//   mono Korvath.exe read-promo FILE      > text
//   mono Korvath.exe bench [ITERATIONS]            times serialize / deserialize
//   mono Korvath.exe write-bench DIR                writes the benchmark profiles
//
// Text form, one item a line: "Name value" for a scalar (booleans 0/1, floats
// as the hex of their IEEE bits), "Name capacity N" to start a list, then
// "car ...", "star N", "env ..." or "entry ..." lines for its elements. A
// promotion entry is "entry Id clicked HEX" with the gameLink's UTF-8 bytes in
// hex ("-" for an empty text), optionally followed by "same K" to reuse the
// string object of entry K.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[assembly: AssemblyVersion("1.0.0.0")]

[Serializable]
public class PlayerDataSerializeable {
  public int PlayerGold = 10000;
  public int PlayerCash = 100000;
  public int Rank = 1;
  public int xpoints = 0;
  public List<PlayerCar> CarsList;
  public List<int> StarsList;
  public List<PlayerEnvironment> envioronmentList;
  public int CurrentSelectedVehicle = 1;
  public int CurrentMode = 1;
  public int CurrentEnvironment = 1;
  public int SelectedControl = 0;
  public bool isSoundOn = true;
  public bool isPromoClicked = false;
  public int currentSelectLevel = 1;
  public bool isRateUSDone = false;
  public bool isNotFirstTime = false;
  public bool isRemoveAds = false;
  public int LastUnlockedLevel = 1;
  public int LastUnlockedRaceModeLevel = 1;
  public int currentSelectRaceModeLevel = 1;
  public float BestTime = 500000f;
}

[Serializable]
public class PlayerCar {
  public int ID;
  public int UnlockPrice;
  public int UpgradePrice;
  public int UpgradeLevel;
  public float Speed;
  public float Acceleration;
  public float Control;
  public float N2O;
  public bool isLocked;
  public bool isFullyUpgraded;
}

[Serializable]
public class PlayerEnvironment {
  public int ID;
  public int UnlockPrice;
  public bool isLocked;
}

[Serializable]
public class PromoDataSrialized {
  public List<PromoDataSerializeableScript> PromoListList;
}

[Serializable]
public class PromoDataSerializeableScript {
  public int Id;
  public string gameLink;
  public bool isPromoClicked;
}

public static class NrbfInterop {
  static int Main(string[] args) {
    try {
      if (args.Length >= 2 && args[0] == "write-profile") {
        Save(args[1], ParseProfile(Console.In));
      } else if (args.Length >= 2 && args[0] == "read-profile") {
        Console.Out.Write(FormatProfile((PlayerDataSerializeable)Load(args[1])));
      } else if (args.Length >= 2 && args[0] == "write-promo") {
        Save(args[1], ParsePromo(Console.In));
      } else if (args.Length >= 2 && args[0] == "read-promo") {
        Console.Out.Write(FormatPromo((PromoDataSrialized)Load(args[1])));
      } else if (args.Length >= 1 && args[0] == "bench") {
        int iterations = args.Length >= 2 ? int.Parse(args[1], CultureInfo.InvariantCulture) : 2000;
        Bench("typical", MakeBenchProfile(15, 5), iterations);
        Bench("large", MakeBenchProfile(400, 40), Math.Max(1, iterations / 10));
        Bench("levels10k", MakeBenchProfile(10000, 5), Math.Max(1, iterations / 50));
        Bench("typical-exact", MakeBenchProfile(15, 5, true), iterations);
        Bench("large-exact", MakeBenchProfile(400, 40, true), Math.Max(1, iterations / 10));
        Bench("levels10k-exact", MakeBenchProfile(10000, 5, true), Math.Max(1, iterations / 50));
      } else if (args.Length >= 2 && args[0] == "write-bench") {
        // Lists grown by adding (the runtime's capacities, as we write them)
        // and lists made to their size (capacities of no growth sequence).
        foreach (bool exact in new[] { false, true }) {
          string shape = exact ? "-exact" : "-grown";
          Save(Path.Combine(args[1], "typical" + shape + ".Gd"), MakeBenchProfile(15, 5, exact));
          Save(Path.Combine(args[1], "large" + shape + ".Gd"), MakeBenchProfile(400, 40, exact));
          Save(Path.Combine(args[1], "levels10k" + shape + ".Gd"), MakeBenchProfile(10000, 5, exact));
        }
      } else {
        Console.Error.WriteLine("usage: write-profile|read-profile|write-promo|read-promo FILE, bench [N], write-bench DIR");
        return 2;
      }
      return 0;
    } catch (Exception e) {
      Console.Error.WriteLine(e.ToString());
      return 1;
    }
  }

  static void Save(string path, object graph) {
    using (var s = File.Create(path)) new BinaryFormatter().Serialize(s, graph);
  }

  static object Load(string path) {
    using (var s = File.OpenRead(path)) return new BinaryFormatter().Deserialize(s);
  }

  static string FloatText(float f) {
    return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8");
  }

  static float ParseFloat(string hex) {
    return BitConverter.ToSingle(BitConverter.GetBytes(uint.Parse(hex, NumberStyles.HexNumber)), 0);
  }

  static int I(string s) { return int.Parse(s, CultureInfo.InvariantCulture); }
  static bool B(string s) { return s == "1"; }
  static string Bit(bool b) { return b ? "1" : "0"; }

  static PlayerDataSerializeable ParseProfile(TextReader input) {
    var p = new PlayerDataSerializeable();
    var t = typeof(PlayerDataSerializeable);
    string line;
    while ((line = input.ReadLine()) != null) {
      var w = line.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
      if (w.Length == 0) continue;
      switch (w[0]) {
        case "CarsList": p.CarsList = new List<PlayerCar>(I(w[2])); break;
        case "StarsList": p.StarsList = new List<int>(I(w[2])); break;
        case "envioronmentList": p.envioronmentList = new List<PlayerEnvironment>(I(w[2])); break;
        case "car":
          p.CarsList.Add(new PlayerCar {
            ID = I(w[1]), UnlockPrice = I(w[2]), UpgradePrice = I(w[3]), UpgradeLevel = I(w[4]),
            Speed = ParseFloat(w[5]), Acceleration = ParseFloat(w[6]), Control = ParseFloat(w[7]),
            N2O = ParseFloat(w[8]), isLocked = B(w[9]), isFullyUpgraded = B(w[10]) });
          break;
        case "star": p.StarsList.Add(I(w[1])); break;
        case "env":
          p.envioronmentList.Add(new PlayerEnvironment { ID = I(w[1]), UnlockPrice = I(w[2]), isLocked = B(w[3]) });
          break;
        case "BestTime": p.BestTime = ParseFloat(w[1]); break;
        default:
          var f = t.GetField(w[0]);
          if (f == null) throw new FormatException("unknown line: " + line);
          if (f.FieldType == typeof(bool)) f.SetValue(p, B(w[1]));
          else f.SetValue(p, I(w[1]));
          break;
      }
    }
    return p;
  }

  static string FormatProfile(PlayerDataSerializeable p) {
    var o = new StringBuilder();
    var t = typeof(PlayerDataSerializeable);
    foreach (var f in t.GetFields(BindingFlags.Public | BindingFlags.Instance)) {
      if (f.Name == "CarsList") {
        o.Append("CarsList capacity ").Append(p.CarsList.Capacity).Append('\n');
        foreach (var c in p.CarsList)
          o.Append("car ").Append(c.ID).Append(' ').Append(c.UnlockPrice).Append(' ').Append(c.UpgradePrice)
           .Append(' ').Append(c.UpgradeLevel).Append(' ').Append(FloatText(c.Speed)).Append(' ')
           .Append(FloatText(c.Acceleration)).Append(' ').Append(FloatText(c.Control)).Append(' ')
           .Append(FloatText(c.N2O)).Append(' ').Append(Bit(c.isLocked)).Append(' ')
           .Append(Bit(c.isFullyUpgraded)).Append('\n');
      } else if (f.Name == "StarsList") {
        o.Append("StarsList capacity ").Append(p.StarsList.Capacity).Append('\n');
        foreach (var s in p.StarsList) o.Append("star ").Append(s).Append('\n');
      } else if (f.Name == "envioronmentList") {
        o.Append("envioronmentList capacity ").Append(p.envioronmentList.Capacity).Append('\n');
        foreach (var e in p.envioronmentList)
          o.Append("env ").Append(e.ID).Append(' ').Append(e.UnlockPrice).Append(' ').Append(Bit(e.isLocked)).Append('\n');
      } else if (f.FieldType == typeof(float)) {
        o.Append(f.Name).Append(' ').Append(FloatText((float)f.GetValue(p))).Append('\n');
      } else if (f.FieldType == typeof(bool)) {
        o.Append(f.Name).Append(' ').Append(Bit((bool)f.GetValue(p))).Append('\n');
      } else {
        o.Append(f.Name).Append(' ').Append(((int)f.GetValue(p)).ToString(CultureInfo.InvariantCulture)).Append('\n');
      }
    }
    return o.ToString();
  }

  static string Hex(string s) {
    if (s.Length == 0) return "-";
    var o = new StringBuilder();
    foreach (var b in Encoding.UTF8.GetBytes(s)) o.Append(b.ToString("x2"));
    return o.ToString();
  }

  static string Unhex(string h) {
    if (h == "-") return new string(new char[0]);
    var bytes = new byte[h.Length / 2];
    for (int i = 0; i < bytes.Length; ++i) bytes[i] = byte.Parse(h.Substring(2 * i, 2), NumberStyles.HexNumber);
    return Encoding.UTF8.GetString(bytes);
  }

  static PromoDataSrialized ParsePromo(TextReader input) {
    var p = new PromoDataSrialized();
    string line;
    while ((line = input.ReadLine()) != null) {
      var w = line.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
      if (w.Length == 0) continue;
      if (w[0] == "PromoListList") {
        p.PromoListList = new List<PromoDataSerializeableScript>(I(w[2]));
      } else if (w[0] == "entry") {
        var e = new PromoDataSerializeableScript { Id = I(w[1]), isPromoClicked = B(w[2]) };
        e.gameLink = w.Length >= 5 && w[4] == "same" ? p.PromoListList[I(w[5])].gameLink : Unhex(w[3]);
        p.PromoListList.Add(e);
      } else {
        throw new FormatException("unknown line: " + line);
      }
    }
    return p;
  }

  static string FormatPromo(PromoDataSrialized p) {
    var o = new StringBuilder();
    o.Append("PromoListList capacity ").Append(p.PromoListList.Capacity).Append('\n');
    foreach (var e in p.PromoListList)
      o.Append("entry ").Append(e.Id).Append(' ').Append(Bit(e.isPromoClicked)).Append(' ').Append(Hex(e.gameLink)).Append('\n');
    return o.ToString();
  }

  // The benchmark profiles; bench/bench_nrbf.cpp builds the same ones.
  // exact: each list made with its final size as its capacity.
  static PlayerDataSerializeable MakeBenchProfile(int levels, int vehicles, bool exact = false) {
    var p = new PlayerDataSerializeable { PlayerGold = 12345, PlayerCash = 67890, Rank = 7, xpoints = 4200 };
    p.CarsList = exact ? new List<PlayerCar>(vehicles) : new List<PlayerCar>();
    for (int i = 1; i <= vehicles; ++i)
      p.CarsList.Add(new PlayerCar {
        ID = i, UnlockPrice = i * 1000, UpgradePrice = 500 + i * 100, UpgradeLevel = i % 6,
        Speed = 100 + i * 0.5f, Acceleration = 20 + i * 0.25f, Control = 50 + i * 0.125f,
        N2O = 30 + i * 0.75f, isLocked = i > 1, isFullyUpgraded = i % 6 == 5 });
    p.StarsList = exact ? new List<int>(levels) : new List<int>();
    for (int i = 0; i < levels; ++i) p.StarsList.Add(i % 4);
    p.envioronmentList = exact ? new List<PlayerEnvironment>(3) : new List<PlayerEnvironment>();
    for (int i = 1; i <= 3; ++i)
      p.envioronmentList.Add(new PlayerEnvironment { ID = i, UnlockPrice = (i - 1) * 1500, isLocked = i > 1 });
    return p;
  }

  static void Bench(string name, PlayerDataSerializeable p, int iterations) {
    var f = new BinaryFormatter();
    byte[] bytes;
    using (var m = new MemoryStream()) { f.Serialize(m, p); bytes = m.ToArray(); }
    for (int i = 0; i < Math.Max(100, iterations / 5); ++i) {
      using (var m = new MemoryStream()) f.Serialize(m, p);
      using (var m = new MemoryStream(bytes)) f.Deserialize(m);
    }
    var sw = Stopwatch.StartNew();
    for (int i = 0; i < iterations; ++i) using (var m = new MemoryStream()) f.Serialize(m, p);
    double ser = sw.Elapsed.TotalMilliseconds * 1000.0 / iterations;
    sw.Restart();
    for (int i = 0; i < iterations; ++i) using (var m = new MemoryStream(bytes)) f.Deserialize(m);
    double de = sw.Elapsed.TotalMilliseconds * 1000.0 / iterations;
    Console.Out.WriteLine(string.Format(CultureInfo.InvariantCulture,
        "{0} bytes={1} serialize_us={2:F2} deserialize_us={3:F2}", name, bytes.Length, ser, de));
  }
}
