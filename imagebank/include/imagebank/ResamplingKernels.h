// Weight functions of separable resampling filters: the weight of a source sample at the
// signed distance x (in source samples) from the point being reconstructed.
#pragma once

double HermiteKernel(double x);
double HermiteKernelPiecewise(double x);
double HanningKernel(double x);
double HammingKernel(double x);
double GaussianKernel(double x);
double QuadraticKernel(double x);
double CubicBSplineKernel(double x);
double CatmullRomKernel(double x);
double BoxKernel(double x);
double TriangleKernel(double x);
double BellKernel(double x);
double BSplineKernel(double x);
double SincKernel(double x);
double Lanczos3Kernel(double x);
double MitchellKernel(double x);
